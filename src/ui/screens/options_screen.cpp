// "Options": sound and visual feedback toggles, window size, UI scale, keyboard layout
// and the display options.
#include <QComboBox>
#include <algorithm>

#include "keymap/layout_registry.hpp"
#include "ui/guarded.hpp"
#include "ui/screens/screen_parts.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {
// Each toggle redraws the whole screen, so the button caption shows the new On or Off state.
void TypingApp::toggle_sound() {
  app().toggle_sound();
  show_options_screen();
}

void TypingApp::toggle_visual_feedback() {
  app().toggle_visual_feedback();
  show_options_screen();
}

void TypingApp::toggle_finger_colours() {
  app().toggle_finger_colours();
  show_options_screen();
}

// Only the window size changes here, so the screen is not redrawn.
void TypingApp::apply_window_size() { app().apply_window_size(); }

void TypingApp::apply_ui_scale() {
  app().apply_ui_scale();
  show_options_screen();
  // The redraw replaces every widget, so focus is restored by name to the new Apply button.
  screen_parts::focus_by_name(start_frame, "Apply UI Scale");
}

void TypingApp::show_options_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  // A single command serves both as the feedback screen's way back and as its refresh, so both
  // lead back to this screen.
  const Command options = [this] { show_options_screen(); };
  add_spaced(screen, make_label({.text = "Options", .size = 28, .style = FontStyle::bold}),
             {70, 20});
  add_spaced(
      screen,
      make_label(
          {.text = "Adjust how KeyStave feels while you practice.", .size = 13, .fg = kMutedText}),
      {0, 8});
  add_current_user_badge(screen);
  QPushButton* feedback = add_feedback_button(screen, options, "Back", options);
  tooltips.add_tooltip(feedback, "Send general feedback or report a bug locally for later upload.");

  // The helper takes the screen by reference, which holds only while this function builds the
  // page. Each button keeps its own copy of the member pointer.
  const auto toggle = [&](const QString& text, const QString& tip, void (TypingApp::*act)()) {
    auto* button =
        make_button({.text = text, .size = 12, .style = FontStyle::normal, .width_chars = 22});
    connect(button, &QPushButton::clicked, this, guarded(button, [this, act] { (this->*act)(); }));
    tooltips.add_tooltip(button, tip);
    add_spaced(screen, button, {8, 8});
  };
  toggle(state().sound_enabled ? "Sound: On" : "Sound: Off",
         "Turns typing feedback sounds on or off.", &TypingApp::toggle_sound);
  toggle(state().visual_feedback_enabled ? "Visual Feedback: On" : "Visual Feedback: Off",
         "Turns typing color feedback on or off.", &TypingApp::toggle_visual_feedback);

  const auto caption = [](const std::string& text) {
    return make_label({.text = QString::fromStdString(text),
                       .size = 13,
                       .style = FontStyle::bold,
                       .fg = kSkyBlue});
  };
  const auto apply = [&](const QString& text, const QString& tip, void (TypingApp::*act)(),
                         int below) {
    auto* button = make_button({.text = text, .size = 11, .bg = kSuccessGreen, .width_chars = 24});
    connect(button, &QPushButton::clicked, this, guarded(button, [this, act] { (this->*act)(); }));
    tooltips.add_tooltip(button, tip);
    add_spaced(screen, button, {6, below});
  };

  add_spaced(screen, caption("Window Size: " + state().window_size_label), {24, 8});
  QStringList sizes;
  for (const auto& option : AppState::window_size_options) sizes << option.choice;
  QComboBox* size_box =
      screen_parts::make_choice_box(sizes, state().selected_window_size, "Window size");
  // Any change of text, including arrow keys, only records the selection. The size is applied by
  // the Apply button below. The connection is made after the box is filled, so the preselection is
  // not recorded again.
  connect(size_box, &QComboBox::currentTextChanged, this,
          [this](const QString& text) { app().select_window_size(text.toStdString()); });
  tooltips.add_tooltip(size_box, "Choose the resolution of the app.");
  add_spaced(screen, size_box, {4, 4});
  // The last argument is the space below the button: 4 here and 24 under UI Scale, which sets off
  // the layout section.
  apply("Apply Window Size", "Apply the selected resolution.", &TypingApp::apply_window_size, 4);

  add_spaced(screen, caption("UI Scale: " + state().ui_scale_label), {24, 8});
  QStringList scales;
  for (const char* option : AppState::ui_scale_options) scales << option;
  QComboBox* scale_box =
      screen_parts::make_choice_box(scales, state().selected_ui_scale, "UI scale");
  connect(scale_box, &QComboBox::currentTextChanged, this,
          [this](const QString& text) { app().select_ui_scale(text.toStdString()); });
  tooltips.add_tooltip(scale_box, "Choose how large KeyStave's interface should feel.");
  add_spaced(screen, scale_box, {4, 4});
  apply("Apply UI Scale", "Resizes text, buttons, lesson prompts, the keyboard and panel spacing.",
        &TypingApp::apply_ui_scale, 24);

  // The layout applies on selection; the caption follows without redrawing the screen,
  // so the keyboard stays on the drop-down.
  QLabel* layout_caption = caption(app().keyboard_layout_caption());
  add_spaced(screen, layout_caption, {0, 8});
  auto* layout_box =
      screen_parts::make_choice_box({"Follow system"}, "Follow system", "Keyboard layout");
  // Item 0 carries an empty string, and choose_keyboard_layout receives that empty string when
  // "Follow system" is chosen.
  layout_box->setItemData(0, QString());
  for (const LayoutChoice& choice : layout_choices())
    layout_box->addItem(QString::fromStdString(choice.description),
                        QString::fromStdString(choice.name.text()));
  // findData returns -1 when the saved layout is not in the list. std::max turns -1 into 0, which
  // falls back to "Follow system".
  const int chosen = layout_box->findData(QString::fromStdString(state().keyboard_layout));
  layout_box->setCurrentIndex(std::max(chosen, 0));
  // activated fires only on a user choice, so setting the current index above applies nothing.
  connect(layout_box, &QComboBox::activated, this,
          guarded(layout_box, [this, layout_box, layout_caption] {
            const QVariant name = layout_box->currentData();
            app().choose_keyboard_layout(name.toString().toStdString());
            // After the controller applies the layout, only the caption text is refreshed in
            // place.
            layout_caption->setText(QString::fromStdString(app().keyboard_layout_caption()));
          }));
  tooltips.add_tooltip(layout_box, "Choose the keyboard layout the lessons show and light.");
  add_spaced(screen, layout_box, {4, 4});
  toggle(state().show_finger_colours ? "Show finger colours: On" : "Show finger colours: Off",
         "Colours each key by the finger that types it and names the finger of the next key.",
         &TypingApp::toggle_finger_colours);
  // The four display choices go below the toggles, before the stretch that pushes the bar to the
  // bottom.
  add_display_options(screen);
  screen->addStretch(1);
  add_bottom_utility_bar(
      screen, [this] { show_start_screen(); }, "Back", true, {}, "Back", options);
  screen_parts::name_by_text(start_frame);
}

}  // namespace ks
