#pragma once
// What the first screens say: the beta intro's paragraphs, the intro wizard's five
// pages and the start-here prompt's blinking colours.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ks {

// The beta intro's info box: six paragraphs separated by blank lines.
std::string beta_intro_info_text();

struct WizardPage {
  std::string type;  // "info" or "name"
  std::string title;
  std::string body;
  std::string button;  // the forward button's text
};

// The wizard's pages; the name page names the current profile.
std::vector<WizardPage> build_wizard_pages(const std::string& current_user);

inline constexpr int START_HERE_BLINK_MS = 450;
inline constexpr std::array<const char*, 4> START_HERE_COLOURS{"#FFD54F", "#FFFFFF", "#FF9800",
                                                               "#FFFFFF"};
// The start-here prompt's colour at a blink step (0, 1, 2, ...).
const char* start_here_colour(long long step);

// A session file from this size on takes a screen noticeably long to read, so while the
// background read of it runs, screens show how far it has come instead of waiting.
inline constexpr std::uint64_t HISTORY_READ_SHOWN_FROM_BYTES = std::uint64_t{16} << 20;
// How often a screen showing that line looks again.
inline constexpr int HISTORY_READ_POLL_MS = 100;
// "Reading your practice history… 38%" for a fraction from 0 to 1 (rounded down).
std::string history_reading_text(double fraction);

}  // namespace ks
