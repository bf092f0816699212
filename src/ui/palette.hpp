#pragma once
// Every colour the screens share, named once. A colour with one job is named for it; one
// that serves several (sky blue: headings, badges, status lines, progress) is named for
// what it is. The dark theme's base colours are the program-wide COLOR_ constants.
#include "core/constants.hpp"
#include "flow/texts/colours.hpp"

namespace ks {

// Dark surfaces, from the darkest.
inline constexpr const char* kCardBg = COLOR_BG_CARD;        // "#111111": cards, entries, lists
inline constexpr const char* kScreenBg = COLOR_BG_MAIN;      // "#1e1e1e": window and screens
inline constexpr const char* kPanelBg = COLOR_BG_PANEL;      // "#242424": side panels, chart
inline constexpr const char* kRaisedBg = COLOR_BG_CARD_ALT;  // "#2b2b2b": buttons, keys, boxes
inline constexpr const char* kHoverBg = "#333333";           // a hovered or selected list entry

// Borders.
inline constexpr const char* kBorder = COLOR_BORDER_SOFT;  // "#3f3f3f": cards and boxes
inline constexpr const char* kOutline = "#555555";         // quiet buttons, report boxes, keys

// Text on the dark surfaces, from the brightest.
inline constexpr const char* kWhite = "white";
inline constexpr const char* kPrimaryText = COLOR_TEXT_PRIMARY;      // "#F4F1EA"
inline constexpr const char* kSecondaryText = COLOR_TEXT_SECONDARY;  // "#dddddd": body text
inline constexpr const char* kLightGrey = "#cccccc";                 // notes, chart axes
inline constexpr const char* kMutedText = COLOR_TEXT_MUTED;          // "#aaaaaa": subtitles
inline constexpr const char* kGreyedOut = "#777777";                 // unavailable, unmeasured
inline constexpr const char* kTextOnAccent = COLOR_TEXT_ON_ACCENT;   // "#1e1e1e" on sky blue
inline constexpr const char* kDarkInk = COLOR_BG_CARD;               // on the heat map's keys

// Accents and action buttons; sky blue, green and amber come with the lesson logic's
// colours (flow/texts/colours.hpp).
inline constexpr const char* kCyan = "#00ACC1";    // second actions, Back
inline constexpr const char* kPurple = "#6A4C93";  // feedback and developer buttons
inline constexpr const char* kPurplePressed = "#7B5AAF";
inline constexpr const char* kDanger = COLOR_DANGER;  // "#7A2E2E": deleting, turning off
inline constexpr const char* kWarningText = "#FFB3B3";

// The typing marks: prompt letters typed right, the current one and those to come; input
// letters right and wrong (kMarkWrong, from flow/texts/colours.hpp). Unmarked text is white.
inline constexpr const char* kMarkCorrect = kSuccessGreen;
inline constexpr const char* kMarkCurrent = kAmber;
inline constexpr const char* kMarkPending = kMutedText;

// The light theme of the guide panel, the intro wizard and the tooltips.
inline constexpr const char* kGuideBg = "#EAF7FA";
inline constexpr const char* kGuideBorder = "#9ACBD6";  // also its scroll bar
inline constexpr const char* kPaleBlue = "#DDEFF3";     // light buttons, separators
inline constexpr const char* kDeepTeal = "#1B4F5A";     // ink on the light buttons, tooltips
inline constexpr const char* kSlate = "#2F3E46";        // body text, entries
inline constexpr const char* kGreyTeal = "#6B8A92";     // headings, small print
inline constexpr const char* kDarkCyan = "#008FA3";     // figures

// Notices: the feedback hint and the submission screen's notice.
inline constexpr const char* kNoticeBg = "#FFF4D6";
inline constexpr const char* kNoticeText = "#5C4600";
inline constexpr const char* kNoticeAccent = "#E0B84F";  // border and button

}  // namespace ks
