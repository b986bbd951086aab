/*
 * Works out where the help document lies, composes the About text, and hands targets to the
 * desktop or shows them in a box. HelpDocumentPath derives the document's path from an executable
 * path such as ExecutablePath returns. AboutText joins caption and first line with "#" and
 * QtShellAbout::Show splits them at the first "#", so both must keep that separator.
 */
#include "help_menu.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <QWidget>

namespace marbrook {

QString HelpDocumentPath(const QString& executable) {
  const QFileInfo info(executable);
  // Only the last suffix is dropped: "/opt/conv.1.bin" gives "/opt/conv.1.TXT".
  return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".TXT");
}

QString ExecutablePath() {
  // Not QCoreApplication::applicationFilePath(): it keeps its first answer.
  const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  return path.isEmpty() ? QCoreApplication::applicationFilePath() : path;
}

QString AboutText(const QString& title, int major, int minor) {
  // The minor number is padded with a zero, so 1 and 5 end in "Ver.1.05".
  return title + QStringLiteral("のバージョン情報#") + title + QStringLiteral(" Ver.") + QString::number(major) +
         QLatin1Char('.') + QStringLiteral("%1").arg(minor, 2, 10, QLatin1Char('0'));
}

void DesktopShellOpen::Open(QWidget*, const QUrl& target) { QDesktopServices::openUrl(target); }

void QtShellAbout::Show(QWidget* owner, const QString& application_text, const QString& other_text,
                        const QIcon& icon) {
  // Without a "#", the whole text serves as both title and first line.
  const qsizetype hash = application_text.indexOf(QLatin1Char('#'));
  const QString title = hash < 0 ? application_text : application_text.left(hash);
  const QString first_line = hash < 0 ? application_text : application_text.mid(hash + 1);

  QMessageBox box(owner);
  box.setWindowTitle(title);
  box.setTextFormat(Qt::PlainText);
  box.setText(first_line);
  box.setInformativeText(other_text);
  box.setStandardButtons(QMessageBox::Ok);
  const qreal ratio = owner != nullptr ? owner->devicePixelRatioF() : 1.0;
  box.setIconPixmap(icon.pixmap(QSize(32, 32), ratio));
  box.exec();
}

}  // namespace marbrook
