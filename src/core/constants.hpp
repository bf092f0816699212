#pragma once
// Program-wide constants fixed at build time: version strings, service endpoints,
// the named colours of the practice-plan screens and the font families.
#include "core/build_config.hpp"

namespace ks {

inline constexpr const char* APP_VERSION = "0.1.7-beta";
inline constexpr int SUBMISSION_SCHEMA_VERSION = 1;

// An HTTPS origin chosen when the program is configured (KEYSTAVE_SUBMISSION_SERVICE_BASE_URL).
inline constexpr const char* SUBMISSION_SERVICE_BASE_URL = KEYSTAVE_SUBMISSION_SERVICE_BASE_URL;
inline constexpr const char* CREATE_SUBMISSION_UPLOAD_URL =
    KEYSTAVE_SUBMISSION_SERVICE_BASE_URL "/functions/v1/create-submission-upload";
inline constexpr const char* CONFIRM_SUBMISSION_URL =
    KEYSTAVE_SUBMISSION_SERVICE_BASE_URL "/functions/v1/confirm-submission";

inline constexpr const char* COLOR_BG_MAIN = "#1e1e1e";
inline constexpr const char* COLOR_BG_PANEL = "#242424";
inline constexpr const char* COLOR_BG_CARD = "#111111";
inline constexpr const char* COLOR_BG_CARD_ALT = "#2b2b2b";
inline constexpr const char* COLOR_BORDER_SOFT = "#3f3f3f";
inline constexpr const char* COLOR_ACCENT_BLUE = "#87CEEB";
inline constexpr const char* COLOR_TEXT_PRIMARY = "#F4F1EA";
inline constexpr const char* COLOR_TEXT_SECONDARY = "#dddddd";
inline constexpr const char* COLOR_TEXT_MUTED = "#aaaaaa";
inline constexpr const char* COLOR_TEXT_ON_ACCENT = "#1e1e1e";
inline constexpr const char* COLOR_SUCCESS = "#2E8B57";
inline constexpr const char* COLOR_CURRENT = "#F6E27A";
inline constexpr const char* COLOR_ERROR = "#C45C5C";
inline constexpr const char* COLOR_RECOVERY = "#E88C7D";
inline constexpr const char* COLOR_DANGER = "#7A2E2E";

inline constexpr const char* FONT_UI_FAMILY = "Arial";
inline constexpr const char* FONT_MONO_FAMILY = "Consolas";

}  // namespace ks
