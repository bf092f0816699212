#pragma once
// Window geometry texts "{width}x{height}+{x}+{y}": the form in which the result card's
// place is stored in the settings, and how popups are centred over their parent.
#include <optional>
#include <string>

namespace ks {

// A window's screen position and size in pixels.
struct WindowArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// One screen offset of a geometry text. "+N" (also "+-N") places the window's near edge
// at N; "-N" places its far edge N pixels before the screen's far edge.
struct GeometryOffset {
  int value = 0;
  bool from_far_edge = false;
};

struct PopupGeometry {
  int width = 0;
  int height = 0;
  GeometryOffset x;
  GeometryOffset y;
};

// "560x560+370+250"; a negative position prints as "+-10".
std::string format_geometry(const WindowArea& area);

// The full form with a positive size and both offsets; nullopt for anything else.
std::optional<PopupGeometry> parse_geometry(const std::string& text);

// A width x height popup centred over the parent, never left of or above it:
// x = parent x + max(0, (parent width - width) / 2 rounded down), y likewise.
std::string get_centered_popup_geometry(int width, int height, const WindowArea& parent);

}  // namespace ks
