/*
 * Maps the fixed choice texts to what they stand for, a window size text or a scale factor, and
 * parses "WxH" size text into pixels.
 */
#include "records/settings_options.hpp"

#include <charconv>

namespace ks {

std::optional<std::string> window_size_for_choice(std::string_view choice) {
  for (const auto& option : WINDOW_SIZE_OPTIONS) {
    if (choice == option.choice) return std::string(option.size);
  }
  return std::nullopt;
}

double ui_scale_factor(std::string_view label) {
  // Compares the text with entries 1 and 2, so "Standard" and any unknown label both give 1.0.
  if (label == UI_SCALE_OPTIONS[1]) return 1.25;
  if (label == UI_SCALE_OPTIONS[2]) return 1.5;
  return 1.0;
}

std::optional<PixelSize> parse_size_text(std::string_view size) {
  const auto x = size.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  PixelSize out;
  const auto w = size.substr(0, x);
  const auto h = size.substr(x + 1);
  auto [wp, we] = std::from_chars(w.data(), w.data() + w.size(), out.width);
  auto [hp, he] = std::from_chars(h.data(), h.data() + h.size(), out.height);
  // Each side must be consumed whole by from_chars and be positive: "1400x850" passes, while
  // "1400x850px", "0x850", "x850" and "-5x5" fail.
  if (we != std::errc() || he != std::errc() || wp != w.data() + w.size() ||
      hp != h.data() + h.size() || out.width <= 0 || out.height <= 0) {
    return std::nullopt;
  }
  return out;
}

}  // namespace ks
