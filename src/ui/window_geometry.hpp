#pragma once
// Geometry texts "{width}x{height}+{x}+{y}" on Qt windows: the position is the window
// frame's top-left corner on the screen and the size is the client area, so a text read
// from a window and applied to another puts it in the same place.
#include <QWidget>
#include <string>

#include "flow/views/popup_geometry.hpp"

namespace ks {

// The window's place after its pending layout has been applied.
WindowArea window_area(QWidget* window);

enum class FitToScreen { no, yes };

// Sizes and places a window by a geometry text; false (nothing changed) when the text is
// not a full geometry. Fitted, a size larger than the screen's available area shrinks to
// it (a geometry that fits is kept as it is).
bool apply_geometry(QWidget* window, const std::string& geometry,
                    FitToScreen fit = FitToScreen::no);

// The largest size up to `wanted` whose window, with a frame of `decoration` around it,
// fits an available area of `available` (never below one pixel).
QSize fitted_size(QSize wanted, QSize available, QSize decoration);

// The frame the window manager puts around `window`: its own once it is known, until then
// that of the window it belongs to (the main window's frame is known once it is shown).
QSize frame_decoration(const QWidget* window);

// Resizes a window to `wanted`, fitted, frame included, into the available area of the
// screen it is on; where no screen is known the size is applied as it is.
void resize_within_screen(QWidget* window, QSize wanted);

// Moves a window, frame included, wholly into the available area of the screen its centre
// is on, shrinking it where it is larger; a window on no screen is left where it is.
void keep_within_screen(QWidget* window);

// A width x height popup centred over the parent's window.
std::string get_centered_popup_geometry(int width, int height, QWidget* parent);

}  // namespace ks
