/*
 * Parses and writes geometry strings and computes centred popup positions. parse_geometry walks
 * the text with read_int and read_offset, each consuming what it reads from a shared string_view.
 * It rejects trailing text and any size that is not positive.
 */
#include "flow/views/popup_geometry.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace ks {
namespace {

// Reads digits at the front of text into value; false when there are none or too many.
bool read_int(std::string_view& text, int& value) {
  // The digit check is needed because from_chars would accept a minus sign; a number beyond int's
  // range fails through the returned error.
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool read_offset(std::string_view& text, GeometryOffset& offset) {
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
  offset.from_far_edge = text.front() == '-';
  text.remove_prefix(1);
  bool negative = false;
  // A second sign is only taken after "+", so "+-5" gives -5 while "--5" fails in read_int.
  if (!offset.from_far_edge && !text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (!read_int(text, offset.value)) return false;
  if (negative) offset.value = -offset.value;
  return true;
}

// The shortfall is clamped at 0 before halving, so a popup larger than the parent starts at its
// edge; parent width 100 and popup 30 give parent x + 35.
int centred_start(int parent_start, int parent_length, int length) {
  return parent_start + std::max(0, parent_length - length) / 2;
}

}  // namespace

std::string format_geometry(const WindowArea& area) {
  return std::to_string(area.width) + "x" + std::to_string(area.height) + "+" +
         std::to_string(area.x) + "+" + std::to_string(area.y);
}

std::optional<PopupGeometry> parse_geometry(const std::string& text) {
  std::string_view rest = text;
  PopupGeometry g;
  if (!read_int(rest, g.width) || rest.empty() || rest.front() != 'x') return std::nullopt;
  rest.remove_prefix(1);
  if (!read_int(rest, g.height)) return std::nullopt;
  if (!read_offset(rest, g.x) || !read_offset(rest, g.y) || !rest.empty()) return std::nullopt;
  if (g.width <= 0 || g.height <= 0) return std::nullopt;
  return g;
}

std::string get_centered_popup_geometry(int width, int height, const WindowArea& parent) {
  return format_geometry({centred_start(parent.x, parent.width, width),
                          centred_start(parent.y, parent.height, height), width, height});
}

}  // namespace ks
