// The keyboard layout in use: the system's or the one chosen in Options, with US as the
// fallback for anything unreadable, and the notice when typing suggests another layout.
#include <ostream>

#include "flow/controller/app_controller.hpp"
#include "flow/rules/layout_mismatch.hpp"
#include "keymap/layout_registry.hpp"
#include "keymap/xkb_layout.hpp"

namespace ks {

void AppController::set_system_keyboard_layout(std::optional<KeyboardLayout> system,
                                               const std::string& problem) {
  // An empty layout together with a non-empty problem makes apply_keyboard_layout log that problem
  // and show US.
  system_layout_ = std::move(system);
  system_layout_problem_ = problem;
  apply_keyboard_layout();
}

void AppController::choose_keyboard_layout(const std::string& choice) {
  // Not checked here: apply_keyboard_layout reports an unparsable name and falls back to US.
  state_.keyboard_layout = choice;
  save_settings_keeping_changes();
  apply_keyboard_layout();
}

void AppController::toggle_finger_colours() {
  state_.show_finger_colours = !state_.show_finger_colours;
  save_settings_keeping_changes();
  if (view_) view_->show_keyboard_layout(keyboard_layout_, state_.show_finger_colours);
  update_keyboard_highlight(typed_text());
}

std::string AppController::keyboard_layout_caption() const {
  // An empty choice means following the system layout, so the caption names whatever is in use
  // now.
  if (state_.keyboard_layout.empty())
    return "Keyboard layout: Follow system (" + keyboard_layout_.description() + ")";
  return "Keyboard layout: " + keyboard_layout_.description();
}

void AppController::apply_keyboard_layout() {
  std::optional<KeyboardLayout> next;
  std::string source = "fallback";
  std::string problem;
  // With no choice: the system layout if one is known; "default" when the platform gave neither a
  // layout nor a problem, which logs nothing; otherwise "fallback" with the system's problem
  // logged.
  if (state_.keyboard_layout.empty()) {
    if (system_layout_) {
      next = *system_layout_;
      source = "system";
    } else if (system_layout_problem_.empty()) {
      source = "default";  // the platform gives no keymap: Options decides, US until then
    } else {
      problem = system_layout_problem_;
    }
  } else if (const auto name = LayoutName::parse(state_.keyboard_layout)) {
    // compile_layout may fill in problem and return nothing, which leaves the source as
    // "fallback".
    next = compile_layout(*name, problem);
    if (next) source = "options";
  } else {
    problem = "\"" + state_.keyboard_layout + "\" is no layout name";
  }
  if (!next) next = us_layout();
  if (!problem.empty())
    console_ << "Keyboard layout: " << problem << "; the keyboard shows English (US)." << std::endl;
  // Compared before the overwrite. The version goes up even when nothing changed, so prompt_keys
  // always rebuilds its cached key paths.
  const bool changed = next->name() != keyboard_layout_.name() || source != keyboard_layout_source_;
  keyboard_layout_ = std::move(*next);
  ++keyboard_layout_version_;
  keyboard_layout_source_ = source;
  if (changed) {
    // The mismatch count and the showing notice start over only when the layout or its source
    // really changed.
    layout_mismatch_run_ = 0;
    layout_notice_showing_ = false;
    write_debug_event("keyboard_layout_detected", {{"layout", keyboard_layout_.name().layout},
                                                   {"variant", keyboard_layout_.name().variant},
                                                   {"source", source}});
  }
  if (!view_) return;
  view_->show_keyboard_layout(keyboard_layout_, state_.show_finger_colours);
  update_keyboard_highlight(typed_text());
}

void AppController::check_layout_match(const std::vector<KeystrokeEntry>& log,
                                       const std::string& target) {
  // Once the notice has been given, no later sentence is checked.
  if (layout_notice_given_) return;
  if (!shows_layout_mismatch(log, target)) {
    layout_mismatch_run_ = 0;
    return;
  }
  // Needs that many mismatching sentences in a row, since a matching sentence resets the run. With
  // a limit of 3: mismatch, mismatch, match gives 0, and three mismatches in a row give the
  // notice.
  if (++layout_mismatch_run_ < LAYOUT_MISMATCH_SENTENCES) return;
  layout_notice_given_ = true;
  layout_notice_showing_ = true;
  if (view_) view_->set_key_hint(LAYOUT_MISMATCH_NOTICE);
}

}  // namespace ks
