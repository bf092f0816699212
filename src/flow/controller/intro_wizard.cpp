/*
 * Moves the intro wizard's page index in AppState forward or back and tells the caller whether to
 * show a page, finish or stay. The name page's entry is read before the step advances, so the
 * nickname belongs to the page being left.
 */
#include "flow/controller/intro_wizard.hpp"

#include "support/text.hpp"

namespace ks {

WizardMove next_wizard_page(AppState& state, const std::vector<WizardPage>& pages,
                            const std::optional<std::string>& entry_text) {
  const auto shown = static_cast<std::size_t>(state.wizard_step);
  // The bound check keeps a step already past the end from indexing pages.
  if (shown < pages.size() && pages[shown].type == "name" && entry_text) {
    std::string nickname = strip(*entry_text);
    if (!nickname.empty()) state.user_name = std::move(nickname);
  }
  state.wizard_step += 1;
  // With three pages, leaving step 2 makes the step 3 and returns finish.
  return static_cast<std::size_t>(state.wizard_step) >= pages.size() ? WizardMove::finish
                                                                     : WizardMove::show_page;
}

WizardMove previous_wizard_page(AppState& state) {
  // A step at or below 0 stays put.
  if (state.wizard_step <= 0) return WizardMove::stay;
  state.wizard_step -= 1;
  return WizardMove::show_page;
}

std::function<void()> choose_feedback_return(const std::function<void()>& feedback_return_command,
                                             const std::function<void()>& current_screen_command,
                                             const std::function<void()>& start_screen_command) {
  if (feedback_return_command) return feedback_return_command;
  if (current_screen_command) return current_screen_command;
  return start_screen_command;
}

}  // namespace ks
