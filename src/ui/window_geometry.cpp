/*
 * Reads and applies window places and sizes on Qt screens. apply_geometry parses a geometry text,
 * optionally shrinks the size with fitted_size, and resizes before it moves, since a far-edge
 * offset needs the frame size the resize settles. frame_decoration gives the window manager's
 * border, borrowed from the owning main window while a new window has none yet.
 * resize_within_screen and keep_within_screen use it with fitted_size so the whole frame lands
 * inside the screen's available area.
 */
#include "ui/window_geometry.hpp"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <algorithm>

namespace ks {
namespace {

// A "-N" offset counts from the screen's far edge to the window's far edge.
int screen_position(const GeometryOffset& offset, int screen_start, int screen_length,
                    int window_length) {
  if (!offset.from_far_edge) return offset.value;
  // On a 1920-wide screen starting at x 0, an offset of 10 from the far edge and a 1000-wide frame
  // put the left edge at 0 + 1920 - 10 - 1000 = 910.
  return screen_start + screen_length - offset.value - window_length;
}

}  // namespace

WindowArea window_area(QWidget* window) {
  // Activating the layout applies pending size changes, so the width and height read next are
  // current.
  if (QLayout* layout = window->layout()) layout->activate();
  const QPoint corner = window->pos();
  return {corner.x(), corner.y(), window->width(), window->height()};
}

bool apply_geometry(QWidget* window, const std::string& geometry, FitToScreen fit) {
  const auto g = parse_geometry(geometry);
  if (!g) return false;
  // With no screen at all, both rectangles are empty: fitting is skipped and far-edge offsets
  // count from 0.
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  QSize size(g->width, g->height);
  if (fit == FitToScreen::yes && !available.isEmpty())
    size = fitted_size(size, available.size(), frame_decoration(window));
  window->resize(size);
  // Read after the resize, so the far-edge arithmetic uses the new size with its decorations.
  const QSize frame = window->frameGeometry().size();
  window->move(screen_position(g->x, area.x(), area.width(), frame.width()),
               screen_position(g->y, area.y(), area.height(), frame.height()));
  return true;
}

QSize fitted_size(QSize wanted, QSize available, QSize decoration) {
  // A wanted 1200x750 on a 1366x728 area with a 0x30 frame becomes 1200x698; expandedTo keeps at
  // least 1x1 when the frame is larger than the area.
  return QSize(std::min(wanted.width(), available.width() - decoration.width()),
               std::min(wanted.height(), available.height() - decoration.height()))
      .expandedTo(QSize(1, 1));
}

QSize frame_decoration(const QWidget* window) {
  const QSize own = window->frameGeometry().size() - window->size();
  // A window's own frame is used once both sides are positive, or when there is no parent to
  // borrow from; negative parts are clamped to zero.
  if (!own.isEmpty() || !window->parentWidget()) return own.expandedTo(QSize(0, 0));
  const QWidget* main = window->parentWidget()->window();
  return (main->frameGeometry().size() - main->size()).expandedTo(QSize(0, 0));
}

void resize_within_screen(QWidget* window, QSize wanted) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (screen && !screen->availableGeometry().isEmpty())
    wanted = fitted_size(wanted, screen->availableGeometry().size(), frame_decoration(window));
  window->resize(wanted);
}

void keep_within_screen(QWidget* window) {
  // The screen holding the frame's centre is the one used; a centre on no screen leaves the window
  // untouched.
  QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  const QSize decoration = frame_decoration(window);
  const QSize fitted = fitted_size(window->size(), available.size(), decoration);
  if (fitted != window->size()) window->resize(fitted);
  const QSize frame = window->size() + decoration;
  // The upper bound never drops below the left edge, so a frame still wider than the area starts
  // at that edge and clamp never gets a reversed range.
  const int x =
      std::clamp(window->x(), available.left(),
                 std::max(available.left(), available.left() + available.width() - frame.width()));
  const int y =
      std::clamp(window->y(), available.top(),
                 std::max(available.top(), available.top() + available.height() - frame.height()));
  window->move(x, y);
}

// Measures the parent's top-level window after its pending layout and hands the area to the
// overload taking a WindowArea.
std::string get_centered_popup_geometry(int width, int height, QWidget* parent) {
  return get_centered_popup_geometry(width, height, window_area(parent->window()));
}

}  // namespace ks
