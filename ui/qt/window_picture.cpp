// Renders the main window, as it first appears with example texts typed in,
// to a PNG: window_picture OUTPUT.png. Runs offscreen, needs no display.

#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QPixmap>

#include <cstdio>

#include "frm_quelm.h"
#include "translation.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The font of a Japanese desktop, at its usual size.
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
  marbrook::InstallJapaneseTranslation();

  marbrook::frmQuelm window(marbrook::DesktopWindowServices());
  window.findChild<QLineEdit*>(QStringLiteral("txtIFname"))->setText(QStringLiteral("samples/memo.txt"));
  window.findChild<QLineEdit*>(QStringLiteral("txtOFname"))->setText(QStringLiteral("samples/memo.html"));
  window.findChild<QLineEdit*>(QStringLiteral("txtTitle"))->setText(QStringLiteral("Marbrook のサンプル"));
  window.show();
  QApplication::processEvents();
  // Focus selects the whole text; the picture shows it plain.
  window.findChild<QLineEdit*>(QStringLiteral("txtIFname"))->deselect();

  if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
