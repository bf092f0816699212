#pragma once
// The index beside the session file: what the store's readers had folded of the file
// and up to which byte, kept in SQLite between runs, so a start reads only what was
// appended since. It is a cache and the session file stays the truth: every state is
// trusted only while the file is the one it was folded from (device, inode, the
// folded length and the bytes just before it), and deleting the index is always
// safe. It is written in one transaction, so a kill at any moment leaves the old
// index or the new one.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/line_fold_cache.hpp"

struct sqlite3;

namespace ks {

inline constexpr const char* SESSION_INDEX_FILE_NAME = "keystave_index.sqlite3";

// One reader's kept state of one fold, as the index keeps it.
struct IndexedState {
  std::string reader;           // the reader's name
  line_fold_detail::Mark mark;  // its key is the fold's own, without the file's
  std::string state;            // the reader's encoding
};

class SessionIndex {
 public:
  // Opens the index, creating it when absent. One that cannot be used (not a
  // database, other tables, another version, locked) is moved aside to
  // "<name>.set-aside", replacing an older one there, and made afresh, with one
  // console line; when even that fails the index is off and a start is only slower.
  SessionIndex(std::filesystem::path file, std::ostream& console);
  // Opens an existing index for reading only, as tools do beside the program: one that
  // is absent or cannot be used is left exactly as it is and the index is off.
  struct ReadOnly {};
  SessionIndex(std::filesystem::path file, ReadOnly);
  ~SessionIndex();
  SessionIndex(const SessionIndex&) = delete;
  SessionIndex& operator=(const SessionIndex&) = delete;

  bool usable() const { return db_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }

  // Every kept state; nothing when the index is off or cannot be read.
  std::vector<IndexedState> load();
  // Replaces every kept state in one transaction; false when that failed, in which
  // case the index is as it was, and always when opened for reading only.
  bool save(const std::vector<IndexedState>& states);

 private:
  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  bool read_only_ = false;
};

}  // namespace ks
