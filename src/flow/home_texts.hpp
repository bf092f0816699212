#pragma once
// What the first screens say: the beta intro's paragraphs, the intro wizard's five
// pages and the start-here prompt's blinking colours.
#include <array>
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

}  // namespace ks
