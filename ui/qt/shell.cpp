#include "shell.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QProcess>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <QWidget>

#include "marbrook/build_info.h"

namespace marbrook {
namespace {

// The value of `key` in the [Desktop Entry] group of a desktop entry file.
QString DesktopEntryValue(const QString& file, const QString& key) {
  QFile entry(file);
  if (!entry.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  bool in_group = false;
  while (!entry.atEnd()) {
    const QString line = QString::fromUtf8(entry.readLine()).trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      in_group = line == QLatin1String("[Desktop Entry]");
    } else if (in_group && line.startsWith(key) && line.mid(key.size()).trimmed().startsWith(QLatin1Char('='))) {
      return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    }
  }
  return {};
}

// The program an Exec line starts: its first word, unquoted.
QString ExecProgram(const QString& exec) {
  if (exec.startsWith(QLatin1Char('"'))) return exec.mid(1, exec.indexOf(QLatin1Char('"'), 1) - 1);
  return exec.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

// The desktop entry that xdg-open would use for a file of `mime_type`.
QString DefaultApplication(const QString& mime_type) {
  const QString xdg_mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (xdg_mime.isEmpty()) return {};
  QProcess query;
  query.start(xdg_mime, {QStringLiteral("query"), QStringLiteral("default"), mime_type});
  if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
    query.kill();
    return {};
  }
  return QString::fromUtf8(query.readAllStandardOutput()).trimmed().section(QLatin1Char(';'), 0, 0);
}

}  // namespace

QString ExecutablePath() {
  // Not QCoreApplication::applicationFilePath(): it keeps its first answer.
  const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  return path.isEmpty() ? QCoreApplication::applicationFilePath() : path;
}

bool DesktopOpensDocument(const QString&, const QString& executable) {
  // Without it Qt cannot hand anything to the desktop.
  if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) return false;
  // The help document is plain text, whatever its name says.
  const QString id = DefaultApplication(QStringLiteral("text/plain"));
  if (id.isEmpty() || id == QString::fromUtf8(build::kAppId) + QStringLiteral(".desktop")) return false;
  const QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
  if (entry.isEmpty()) return false;

  QString program = DesktopEntryValue(entry, QStringLiteral("TryExec"));
  if (program.isEmpty()) program = ExecProgram(DesktopEntryValue(entry, QStringLiteral("Exec")));
  if (program.isEmpty()) return false;
  const QString found = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
  const QFileInfo started(found);
  if (found.isEmpty() || !started.isFile() || !started.isExecutable()) return false;
  // Through a link or as another copy, this program would convert the
  // document.
  const QFileInfo self(executable);
  return started.canonicalFilePath() != self.canonicalFilePath() &&
         QFileInfo(started.canonicalFilePath()).fileName() != self.fileName();
}

void DesktopShellOpen::Open(QWidget*, const QUrl& target) { QDesktopServices::openUrl(target); }

void DesktopShellOpen::OpenDocument(QWidget* owner, const QString& path, std::function<void()> failed) {
  // Qt's desktop services start xdg-open and forget it; but xdg-open fails
  // where the desktop's program cannot start, e.g. a terminal editor with no
  // terminal installed.
  const QString xdg_open = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (xdg_open.isEmpty()) return failed();
  // No parent: the process lives on should the window go first, and is not
  // killed with it. Without pipes, so that a program it leaves running
  // writes nowhere that closes.
  auto* process = new QProcess;
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) process->deleteLater();
  });
  // Only while the window lives: nobody waits for the answer after.
  QObject::connect(process, &QProcess::finished, owner, [failed](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0) failed();
  });
  QObject::connect(process, &QProcess::errorOccurred, owner, [failed](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) failed();
  });
  process->start(xdg_open, {path});
}

void QtShellAbout::Show(QWidget* owner, const QString& application_text, const QString& other_text,
                        const QIcon& icon) {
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

  // A message box is as wide as its first line, which would cut its title
  // short and wrap the other text. The title bar also holds the frame's
  // icon and buttons, about six lines' height.
  const QFontMetrics metrics(box.font());
  const int line = metrics.height();
  const int text = std::max(metrics.horizontalAdvance(first_line), metrics.horizontalAdvance(other_text));
  const int width = std::max(text + 32 + 2 * line, metrics.horizontalAdvance(title) + 6 * line);
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  box.exec();
}

}  // namespace marbrook
