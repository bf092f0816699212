#pragma once
// Where packages are kept: a folder the service writes itself, or an S3-compatible object
// store that testers upload to directly through presigned URLs.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ks::collect {

// The store cannot be reached or failed: the service answers 503.
class StoreUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PackageStore {
 public:
  virtual ~PackageStore() = default;
  // Where one upload URL writes. An object store cannot make a presigned URL single-use,
  // so each URL writes a key of its own and only a confirmation promotes it to the
  // package's key: a URL used again after that writes nothing anyone keeps.
  virtual std::string upload_key(const std::string& object_key, const std::string& nonce) = 0;
  // Copies a confirmed upload to the package's key (nothing when the two are one key).
  // Repeating it is harmless.
  virtual void promote(const std::string& upload_key, const std::string& object_key) = 0;
  virtual void remove(const std::string& key) = 0;
  // The URL a tester PUTs the package to, or nullopt when uploads go through the service
  // itself (the folder store), which then builds its own URL.
  virtual std::optional<std::string> presigned_put(const std::string& key, std::uint64_t size,
                                                   double now, int lifetime_seconds) = 0;
  // The stored object's size, nullopt when there is none. Throws StoreUnavailable.
  virtual std::optional<std::uint64_t> stored_size(const std::string& key) = 0;
  // The keys of the stored objects that start with `prefix`.
  virtual std::vector<std::string> keys(const std::string& prefix = "") = 0;
};

}  // namespace ks::collect
