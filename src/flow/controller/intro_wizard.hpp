#pragma once
// Page-to-page movement of the intro wizard over the run's wizard_step and user_name.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "flow/controller/app_state.hpp"
#include "flow/texts/home_texts.hpp"

namespace ks {

enum class WizardMove { show_page, finish, stay };

// One page forward. On the name page `entry_text` is the entry's content: a non-blank
// nickname replaces user_name, a blank one keeps it. Past the last page: finish.
WizardMove next_wizard_page(AppState& state, const std::vector<WizardPage>& pages,
                            const std::optional<std::string>& entry_text);
// One page back; nothing on the first page.
WizardMove previous_wizard_page(AppState& state);

// Where "Save Feedback" returns to: the explicit return command, else the screen that
// offers the button, else the start screen.
std::function<void()> choose_feedback_return(const std::function<void()>& feedback_return_command,
                                             const std::function<void()>& current_screen_command,
                                             const std::function<void()>& start_screen_command);

}  // namespace ks
