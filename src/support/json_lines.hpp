#pragma once
// The common reading rule for JSON Lines files: a missing file has no records;
// lines are stripped, empty ones skipped; a line that does not parse, or is not an
// object, is skipped and reading goes on.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/json.hpp"

namespace ks {

enum class LineOrder { file_order, newest_first };

struct JsonLinesVisitor {
  // Receives each object and its 1-based line number (0 when reading newest first).
  // Return false to stop reading.
  std::function<bool(Json& record, std::size_t line_number)> on_record = nullptr;
  // Called for a non-empty line that does not parse as JSON (optional).
  std::function<void(std::size_t line_number)> on_unparsable = nullptr;
};

// Throws FileError when the file exists but cannot be read.
void read_json_lines(const std::filesystem::path& path, LineOrder order,
                     const JsonLinesVisitor& visitor);

// Every object of the file in file order.
std::vector<Json> load_json_lines(const std::filesystem::path& path);

// The profile a record belongs to: its "user" text, "Guest" when absent, and none
// when "user" holds anything but a text (no profile's name is `null` or `7`).
std::optional<std::string> record_user(const Json& record);

}  // namespace ks
