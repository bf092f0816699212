// Screens and steps that other parts of the program provide. Each is one function, so a
// screen replaces its own body here; until then its button opens a placeholder screen.
#include "ui/typing_app.hpp"

namespace ks {
namespace {

const QString kNotYet = "This screen is not available in this beta build yet.";

}  // namespace

void TypingApp::show_developer_tools_screen() {
  show_placeholder_screen("Developer Tools", kNotYet);
}

}  // namespace ks
