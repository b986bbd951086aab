#pragma once

#include <QString>
#include <QStringList>

#include "rules/common_dialog.h"

class QFileDialog;
class QWidget;

namespace marbrook {

// One showing of a file dialog, in QFileDialog's terms.
struct QtFileDialogRequest {
  using Mode = window::FileDialogRequest::Mode;
  Mode mode = Mode::kOpen;
  QString file_name;         // the initial name: empty, relative or absolute
  QStringList name_filters;  // "Text (*.txt *.doc)"; empty for the dialog's own
  QString default_suffix;    // without the dot; empty for none
  bool confirm_overwrite = false;
};

// In Qt's own file dialog (not a desktop's), the size, type and date
// columns as wide as what they show, the name's taking the rest.
void ShowColumnsWhole(QFileDialog& dialog);

// The window's request in Qt's terms.
QtFileDialogRequest ToQt(const window::FileDialogRequest& request);

// Shows a file dialog and waits until the user closes it.
class FileDialogBackend {
 public:
  virtual ~FileDialogBackend() = default;
  virtual window::FileDialogResult Run(QWidget* owner, const QtFileDialogRequest& request) = 0;
};

// A modal QFileDialog: the platform's native one when it has one, unless
// `native` is false.
class QtFileDialogBackend : public FileDialogBackend {
 public:
  explicit QtFileDialogBackend(bool native = true) : native_(native) {}
  window::FileDialogResult Run(QWidget* owner, const QtFileDialogRequest& request) override;

 private:
  bool native_;
};

// A Filter setting as QFileDialog's name filters: "A|*.a;*.b" gives
// "A (*.a *.b)". "*.*" means every file, also one without a dot.
QStringList NameFilters(const QString& filter);

}  // namespace marbrook
