/*
 * Loads Qt's Japanese texts from the library's translations directory and installs them once, so a
 * repeated call succeeds without loading again.
 */
#include "translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace marbrook {

bool InstallJapaneseTranslation() {
  // Owned by the application, and gone with it.
  static QPointer<QTranslator> translator;
  // The QPointer turns null when the application deletes its translator, so a later application
  // object gets a new one.
  if (translator != nullptr) return true;
  auto* loaded = new QTranslator(QCoreApplication::instance());
  if (!loaded->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete loaded;
    return false;
  }
  QCoreApplication::installTranslator(loaded);
  translator = loaded;
  return true;
}

}  // namespace marbrook
