/*
 * Runs SessionReplay over each of the profile's records in file order, writes one dumped line per
 * record, and returns how many lines it wrote.
 */
#include "records/session_file_replay.hpp"

#include <ostream>

#include "engine/session_replay.hpp"
#include "records/session_store.hpp"

namespace ks {

std::size_t replay_sessions(const std::filesystem::path& sessions_file, const std::string& user,
                            std::ostream& out) {
  SessionReplay replay(user);
  std::size_t replayed = 0;
  SessionStore(sessions_file)
      .for_each_record_of(user, LineOrder::file_order, [&](Json& record, std::size_t line) {
        out << dumps(replay.replay(record, line)) << '\n';
        ++replayed;
        // Returning true keeps the walk going to the file's end.
        return true;
      });
  return replayed;
}

}  // namespace ks
