#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace marbrook {

// One showing of a file dialog, in QFileDialog's terms.
struct FileDialogRequest {
  enum class Mode { kOpen, kSave };
  Mode mode = Mode::kOpen;
  QString file_name;         // the initial name: empty, relative or absolute
  QStringList name_filters;  // "Text (*.txt *.doc)"; empty for the dialog's own
  QString default_suffix;    // without the dot; empty for none
  bool confirm_overwrite = false;
};

struct FileDialogResult {
  enum class Status { kAccepted, kCancelled, kFailed };
  Status status = Status::kCancelled;
  QString path;  // the chosen file's full path when accepted
};

// Shows a file dialog and waits until the user closes it.
class FileDialogBackend {
 public:
  virtual ~FileDialogBackend() = default;
  virtual FileDialogResult Run(QWidget* owner, const FileDialogRequest& request) = 0;
};

// A modal QFileDialog: the platform's native one when it has one, unless
// `native` is false.
class QtFileDialogBackend : public FileDialogBackend {
 public:
  explicit QtFileDialogBackend(bool native = true) : native_(native) {}
  FileDialogResult Run(QWidget* owner, const FileDialogRequest& request) override;

 private:
  bool native_;
};

// The window's one file-dialog object, serving both the Open and the Save
// dialog. Its settings keep their values from one use to the next; each
// caller sets only what it needs.
class CommonDialog : public QObject {
  Q_OBJECT

 public:
  enum Outcome { kAccepted, kCancelled, kFailed };

  // The one bit of Flags that is honoured: in the Save dialog, ask before
  // an existing file is chosen.
  static constexpr int kOverwritePrompt = 2;

  // `owner` is the dialogs' parent window and this object's parent.
  CommonDialog(FileDialogBackend& backend, QWidget* owner);

  // True: a cancel comes back as kCancelled. False: as kAccepted, with
  // FileName as it was.
  bool CancelError = false;
  // Before a dialog the initial name; after an accepted one the full path of
  // the chosen file. A cancelled or failed dialog leaves it as it was.
  QString FileName;
  // "description|patterns|description|patterns", ";" between the patterns
  // of one entry.
  QString Filter;
  int Flags = 0;
  // Appended to a name typed without an extension; empty for none.
  QString DefaultExt;

  // Never throw: whatever goes wrong in the dialog comes back as kFailed.
  Outcome ShowOpen();
  Outcome ShowSave();

 private:
  Outcome Show(FileDialogRequest::Mode mode);

  FileDialogBackend& backend_;
  QWidget* owner_;
};

// A Filter setting as QFileDialog's name filters: "A|*.a;*.b" gives
// "A (*.a *.b)". "*.*" means every file, also one without a dot.
QStringList NameFilters(const QString& filter);

}  // namespace marbrook
