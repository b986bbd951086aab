#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "qt/translation.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // No test needs a screen, and none may wait for a person.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Settings the window keeps go here, not into the user's own.
  const QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QApplication app(argc, argv);
  // As the program does.
  if (!marbrook::InstallJapaneseTranslation()) {
    std::fprintf(stderr, "Qt's Japanese translation is missing (qt6-translations-l10n)\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
