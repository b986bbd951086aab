#pragma once

class QIcon;
class QString;
class QUrl;
class QWidget;

namespace marbrook {

// The help document beside the executable: its directory, "/", its name
// without the extension, ".TXT". "/opt/bin/conv" gives "/opt/bin/conv.TXT".
QString HelpDocumentPath(const QString& executable);

// The running executable's path as the file system names it now, so that a
// renamed program finds the document of its new name.
QString ExecutablePath();

// "<title>のバージョン情報#<title> Ver.<major>.<minor>", the minor number with
// at least two digits: the About box's title before "#", its first line after.
QString AboutText(const QString& title, int major, int minor);

// Asks the desktop to open a file or an address with its associated program,
// without waiting for that program. Whether it worked is not told.
class ShellOpen {
 public:
  virtual ~ShellOpen() = default;
  virtual void Open(QWidget* owner, const QUrl& target) = 0;
};

class DesktopShellOpen : public ShellOpen {
 public:
  void Open(QWidget* owner, const QUrl& target) override;
};

// The About box: the text before "#" of `application_text` is its title, the
// text after it the first line, `other_text` follows, with `icon`.
class ShellAbout {
 public:
  virtual ~ShellAbout() = default;
  virtual void Show(QWidget* owner, const QString& application_text, const QString& other_text,
                    const QIcon& icon) = 0;
};

// A modal QMessageBox.
class QtShellAbout : public ShellAbout {
 public:
  void Show(QWidget* owner, const QString& application_text, const QString& other_text,
            const QIcon& icon) override;
};

}  // namespace marbrook
