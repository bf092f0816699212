#pragma once
// A fresh temporary folder per test, removed afterwards; data files go there.
#include <filesystem>
#include <string>
#include <vector>

namespace ks::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Writes text to a file in the folder and returns its path.
  std::filesystem::path write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// The names of the files in a folder, sorted; none when the folder is missing.
std::vector<std::string> list_folder(const std::filesystem::path& folder);

}  // namespace ks::testing
