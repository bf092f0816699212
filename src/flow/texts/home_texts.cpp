/*
 * Holds the fixed texts of the first screens: the beta intro's paragraphs joined by blank lines,
 * the five wizard pages, the blinking start-here colour and the history-reading progress line.
 * Only the wizard's name page and the progress line depend on their input.
 */
#include "flow/texts/home_texts.hpp"

#include <algorithm>
#include <cmath>

#include "support/text.hpp"

namespace ks {

std::string beta_intro_info_text() {
  // Joining with "\n\n" puts one blank line between paragraphs and none after the last.
  return join(
      {"KeyStave is still in active development.",
       "The goal of this beta is to test whether KeyStave feels clear, useful, and responsive to "
       "different typing styles.",
       "Your practice data and feedback will be saved locally on this computer. You can review "
       "your saved data before preparing a submission package.",
       "Participants providing data for 10 or more minutes of lesson testing will be eligible to "
       "receive a $10 digital Amazon gift card upon submission. Gift card requests must be "
       "submitted by August 31, 2026.",
       "Upon completion of testing, please return to the Start screen, select My Data, and follow "
       "the instructions.",
       "You can save feedback for review at any time if something feels confusing, uncomfortable, "
       "buggy, or not useful. Suggestions are also appreciated."},
      "\n\n");
}

std::vector<WizardPage> build_wizard_pages(const std::string& current_user) {
  // Every page except the last uses this forward label; the last page's button starts the lessons
  // instead.
  const std::string next = "Continue \u2192";
  return {
      {"info", "Welcome to KeyStave",
       "There is no single correct way to type here.\n\n KeyStave learns how you naturally type "
       "and builds from there.",
       next},
      {"name", "What should we call you?",
       "Current profile: " + current_user +
           "\n\nIf you've already selected or created a user profile, just press Continue.\n\n"
           "You can still type a nickname here for this setup process.",
       next},
      {"info", "Your Setup",
       "Your keyboard, posture and environment can affect how you type.\n\nUse your normal "
       "setup. No need to change anything.",
       next},
      {"info", "Where Do You Start?",
       "When you type, you may naturally start from certain keys or positions.\n\nFor now, just "
       "type normally. Later, KeyStave can use this step to learn your starting patterns.",
       next},
      {"info", "First Typing Check",
       "Next, KeyStave will start learning your typing rhythm.\n\nThis is not a test. Just type "
       "naturally, and the app will adapt as you practice.",
       "Start Lessons \u2192"},
  };
}

const char* start_here_colour(long long step) {
  // The step cycles through the four colours modulo 4, so step 5 gives index 1 (white) and step 6
  // gives index 2.
  return START_HERE_COLOURS[static_cast<std::size_t>(step % 4)];
}

std::string history_reading_text(double fraction) {
  // Clamping keeps the figure between 0 and 100. Flooring means 0.389 shows 38%, and only a full
  // 1.0 shows 100%.
  const double clamped = std::clamp(fraction, 0.0, 1.0);
  return "Reading your practice history\u2026 " +
         std::to_string(static_cast<int>(std::floor(clamped * 100.0))) + "%";
}

}  // namespace ks
