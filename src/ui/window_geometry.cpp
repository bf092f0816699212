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
  return screen_start + screen_length - offset.value - window_length;
}

}  // namespace

WindowArea window_area(QWidget* window) {
  if (QLayout* layout = window->layout()) layout->activate();
  const QPoint corner = window->pos();
  return {corner.x(), corner.y(), window->width(), window->height()};
}

bool apply_geometry(QWidget* window, const std::string& geometry, FitToScreen fit) {
  const auto g = parse_geometry(geometry);
  if (!g) return false;
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  int width = g->width;
  int height = g->height;
  if (fit == FitToScreen::yes && !available.isEmpty()) {
    width = std::min(width, available.width());
    height = std::min(height, available.height());
  }
  window->resize(width, height);
  const QSize frame = window->frameGeometry().size();
  window->move(screen_position(g->x, area.x(), area.width(), frame.width()),
               screen_position(g->y, area.y(), area.height(), frame.height()));
  return true;
}

void keep_within_screen(QWidget* window) {
  QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  const QSize decoration = window->frameGeometry().size() - window->size();
  const QSize fitted(std::min(window->width(), available.width() - decoration.width()),
                     std::min(window->height(), available.height() - decoration.height()));
  if (fitted != window->size()) window->resize(fitted.expandedTo(QSize(1, 1)));
  const QSize frame = window->frameGeometry().size();
  const int x =
      std::clamp(window->x(), available.left(),
                 std::max(available.left(), available.left() + available.width() - frame.width()));
  const int y =
      std::clamp(window->y(), available.top(),
                 std::max(available.top(), available.top() + available.height() - frame.height()));
  window->move(x, y);
}

std::string get_centered_popup_geometry(int width, int height, QWidget* parent) {
  return get_centered_popup_geometry(width, height, window_area(parent->window()));
}

}  // namespace ks
