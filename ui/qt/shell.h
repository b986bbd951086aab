#pragma once

#include <functional>

class QIcon;
class QString;
class QUrl;
class QWidget;

namespace marbrook {

// The running executable's path as the file system names it now, so that a
// renamed program finds the document of its new name.
QString ExecutablePath();

// True when the desktop (xdg-open) would open the text document `document`
// with a program that is not `executable`, nor another copy of it, and that
// can be started: the default application for plain text, as xdg-mime tells
// it, names a desktop entry whose program is found.
bool DesktopOpensDocument(const QString& document, const QString& executable);

// Asks the desktop to open a file or an address with its associated program,
// without waiting for that program. Whether an address opened is not told.
class ShellOpen {
 public:
  virtual ~ShellOpen() = default;
  virtual void Open(QWidget* owner, const QUrl& target) = 0;
  // The local file `path`; `failed` runs, at once or from the event loop
  // while `owner` lives, when no program could be started for it.
  virtual void OpenDocument(QWidget* owner, const QString& path, std::function<void()> failed) = 0;
};

// Qt's desktop services for an address; xdg-open for a document, whose exit
// status tells whether the desktop's program could be started.
class DesktopShellOpen : public ShellOpen {
 public:
  void Open(QWidget* owner, const QUrl& target) override;
  void OpenDocument(QWidget* owner, const QString& path, std::function<void()> failed) override;
};

// The About box: the text before "#" of `application_text` is its title, the
// text after it the first line, `other_text` follows, with `icon`.
class ShellAbout {
 public:
  virtual ~ShellAbout() = default;
  virtual void Show(QWidget* owner, const QString& application_text, const QString& other_text,
                    const QIcon& icon) = 0;
};

// A modal QMessageBox, wide enough for its title and its text on one line.
class QtShellAbout : public ShellAbout {
 public:
  void Show(QWidget* owner, const QString& application_text, const QString& other_text,
            const QIcon& icon) override;
};

}  // namespace marbrook
