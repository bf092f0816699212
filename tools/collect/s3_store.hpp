#pragma once
// Packages in a bucket of an S3-compatible object store (path-style addressing). Testers
// upload with presigned PUT URLs that sign the method, bucket, key, expiry and the
// declared Content-Length; the service itself only looks (a signed HEAD) before it
// confirms. Credentials come from a file and are never logged.
#include <string>

#include "package_store.hpp"
#include "sigv4.hpp"

namespace ks::collect {

struct S3Location {
  std::string endpoint;  // "https://host:port"
  std::string region = "us-east-1";
  std::string bucket;
  std::string ca_file;  // trusted instead of the system's store, when not empty
  sigv4::Credentials credentials;
};

// An AWS-style credentials file: "aws_access_key_id = …" and "aws_secret_access_key = …"
// lines (section headers and comments are skipped). Throws std::runtime_error.
sigv4::Credentials load_s3_credentials(const std::string& file);

class S3Store final : public PackageStore {
 public:
  explicit S3Store(S3Location where);
  std::optional<std::string> presigned_put(const std::string& key, std::uint64_t size, double now,
                                           int lifetime_seconds) override;
  std::optional<std::uint64_t> stored_size(const std::string& key) override;
  std::vector<std::string> keys(const std::string& prefix = "") override;
  std::string upload_key(const std::string& object_key, const std::string& nonce) override {
    return "incoming/" + nonce + "-" + object_key;
  }
  void promote(const std::string& upload_key, const std::string& object_key) override;
  void remove(const std::string& key) override;
  // The object's bytes, up to 4 MiB (for checks and tests).
  std::string read(const std::string& key);

 private:
  struct Answer {
    long status = 0;
    std::string body;
    std::string content_length;
  };
  Answer send(const std::string& method, const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& query,
              const std::vector<std::pair<std::string, std::string>>& extra_headers = {});
  S3Location where_;
  std::string scheme_host_;  // "https://host:port"
  std::string host_;         // "host:port"
};

}  // namespace ks::collect
