/*
 * read_json_lines applies the common reading rule through one handler shared by the forward and
 * the reverse line walks. load_json_lines collects every object through it, and record_user maps a
 * record to its profile name.
 */
#include "support/json_lines.hpp"

#include "support/files.hpp"
#include "support/text.hpp"

namespace ks {

void read_json_lines(const std::filesystem::path& path, LineOrder order,
                     const JsonLinesVisitor& visitor) {
  std::size_t line_number = 0;
  auto handle = [&](std::string_view raw) {
    // Counted only in file order, so newest-first reading reports 0 for every line.
    if (order == LineOrder::file_order) ++line_number;
    const std::string line = strip(raw);
    if (line.empty()) return true;
    auto parsed = loads(line);
    if (!parsed) {
      if (visitor.on_unparsable) visitor.on_unparsable(line_number);
      return true;
    }
    // A parsed value that is not an object, such as 5 or [], is skipped silently, unlike an
    // unparsable line.
    if (!parsed->is_object()) return true;
    return visitor.on_record(*parsed, line_number);
  };
  if (order == LineOrder::file_order) {
    for_each_line(path, handle);
  } else {
    for_each_line_reverse(path, handle);
  }
}

std::vector<Json> load_json_lines(const std::filesystem::path& path) {
  std::vector<Json> records;
  read_json_lines(path, LineOrder::file_order, {[&](Json& record, std::size_t) {
                    records.push_back(std::move(record));
                    return true;
                  }});
  return records;
}

std::optional<std::string> record_user(const Json& record) {
  auto it = record.find("user");
  if (it == record.end()) return "Guest";
  if (it->is_string()) return it->get<std::string>();
  return std::nullopt;
}

}  // namespace ks
