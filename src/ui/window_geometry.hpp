#pragma once
// Geometry texts "{width}x{height}+{x}+{y}" on Qt windows: the position is the window
// frame's top-left corner on the screen and the size is the client area, so a text read
// from a window and applied to another puts it in the same place.
#include <QWidget>
#include <string>

#include "flow/popup_geometry.hpp"

namespace ks {

// The window's place after its pending layout has been applied.
WindowArea window_area(QWidget* window);

enum class FitToScreen { no, yes };

// Sizes and places a window by a geometry text; false (nothing changed) when the text is
// not a full geometry. Fitted, a size larger than the screen's available area shrinks to
// it (a geometry that fits is kept as it is).
bool apply_geometry(QWidget* window, const std::string& geometry,
                    FitToScreen fit = FitToScreen::no);

// Moves a window, frame included, wholly into the available area of the screen its centre
// is on, shrinking it where it is larger; a window on no screen is left where it is.
void keep_within_screen(QWidget* window);

// A width x height popup centred over the parent's window.
std::string get_centered_popup_geometry(int width, int height, QWidget* parent);

}  // namespace ks
