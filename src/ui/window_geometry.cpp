#include "ui/window_geometry.hpp"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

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

bool apply_geometry(QWidget* window, const std::string& geometry) {
  const auto g = parse_geometry(geometry);
  if (!g) return false;
  window->resize(g->width, g->height);
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect();
  const QSize frame = window->frameGeometry().size();
  window->move(screen_position(g->x, area.x(), area.width(), frame.width()),
               screen_position(g->y, area.y(), area.height(), frame.height()));
  return true;
}

std::string get_centered_popup_geometry(int width, int height, QWidget* parent) {
  return get_centered_popup_geometry(width, height, window_area(parent->window()));
}

}  // namespace ks
