/*
 * Loads every image of the icon file into one icon and sets it on the window, or writes the
 * reader's error and the expected path to the console when none loads.
 */
#include "ui/window_icon.hpp"

#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include "core/resources.hpp"

namespace ks {

void set_window_icon(QWidget* window, std::ostream& console) {
  const QString path = QString::fromStdString(resource_path("KeyStaveIcon.ico"));
  QImageReader reader(path);
  QIcon icon;
  // The do-while reads the first image before asking for the next, so a single-image file still
  // yields one pixmap.
  do {
    const QImage image = reader.read();
    if (image.isNull()) break;
    icon.addPixmap(QPixmap::fromImage(image));
  } while (reader.jumpToNextImage());
  if (icon.isNull()) {
    console << "Could not load KeyStave icon: " << reader.errorString().toStdString() << "\n"
            << "Expected icon at: " << path.toStdString() << std::endl;
    return;
  }
  window->setWindowIcon(icon);
}

}  // namespace ks
