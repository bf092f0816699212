#pragma once
// Packages as files in one folder, written by the service from the streamed PUT: the
// body goes to a private part file that becomes the package only when exactly the
// announced bytes arrived and reached the disk.
#include <filesystem>
#include <functional>

#include "package_store.hpp"

namespace ks::collect {

enum class WriteOutcome { stored, wrong_size, no_space, failed };

class FolderStore final : public PackageStore {
 public:
  explicit FolderStore(std::filesystem::path dir);
  std::optional<std::string> presigned_put(const std::string&, std::uint64_t, double,
                                           int) override {
    return std::nullopt;
  }
  std::optional<std::uint64_t> stored_size(const std::string& key) override;
  std::vector<std::string> keys(const std::string& prefix = "") override;
  // The service itself lets one PUT claim a URL, so an upload writes the package's key.
  std::string upload_key(const std::string& object_key, const std::string&) override {
    return object_key;
  }
  void promote(const std::string&, const std::string&) override {}
  void remove(const std::string& key) override;

  // `read` calls its sink with each piece of the body until the body ends or the sink
  // returns false. `claim` names this upload's part file, so two uploads never share one.
  using Sink = std::function<bool(const char* data, std::size_t n)>;
  WriteOutcome write(const std::string& key, const std::string& claim, std::uint64_t size,
                     const std::function<void(const Sink&)>& read, std::string& error);
  // Removes part files last written before `before` (seconds since the epoch): what an
  // upload leaves when its process dies.
  int remove_stale_parts(double before);

 private:
  std::filesystem::path dir_;
};

}  // namespace ks::collect
