/*
 * Turns the window's toolkit-free file request into QFileDialog's terms, runs the dialog and
 * reports the outcome as a status with a name. ToQt converts the request and has NameFilters
 * rewrite its filter string; Run then sets up a fresh dialog from the result for each showing.
 */
#include "file_dialog.h"

#include <QFileDialog>
#include <QWidget>

namespace marbrook {

QStringList NameFilters(const QString& filter) {
  QStringList filters;
  // For example "Text|*.txt;*.*" becomes the single entry "Text (*.txt *)".
  for (const auto& [description, patterns] : window::FilterEntries(filter.toStdString())) {
    QStringList shown;
    for (const std::string& pattern : patterns) {
      // "*.*" matches every file where the filter comes from; here it would
      // hide every name without a dot.
      shown << (pattern == "*.*" ? QStringLiteral("*") : QString::fromStdString(pattern));
    }
    filters << QString::fromStdString(description) + QStringLiteral(" (") + shown.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
  }
  return filters;
}

QtFileDialogRequest ToQt(const window::FileDialogRequest& request) {
  QtFileDialogRequest qt;
  qt.mode = request.mode;
  qt.file_name = QString::fromStdString(request.file_name);
  qt.name_filters = NameFilters(QString::fromStdString(request.filter));
  qt.default_suffix = QString::fromStdString(request.default_ext);
  qt.confirm_overwrite = request.overwrite_prompt;
  return qt;
}

window::FileDialogResult QtFileDialogBackend::Run(QWidget* owner, const QtFileDialogRequest& request) {
  using Status = window::FileDialogResult::Status;
  QFileDialog dialog(owner);
  dialog.setOption(QFileDialog::DontUseNativeDialog, !native_);
  // The descriptions already show their patterns.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  // Also in the Open dialog: the name of a missing file may be chosen.
  dialog.setFileMode(QFileDialog::AnyFile);
  const bool save = request.mode == QtFileDialogRequest::Mode::kSave;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Qt's option is the negative of the request's, hence the "!".
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirm_overwrite);
  // An empty list is not passed on, so the dialog keeps its own default filter.
  if (!request.name_filters.isEmpty()) dialog.setNameFilters(request.name_filters);
  dialog.setDefaultSuffix(request.default_suffix);
  if (!request.file_name.isEmpty()) dialog.selectFile(request.file_name);

  if (dialog.exec() != QDialog::Accepted) return {Status::kCancelled, {}};
  const QStringList files = dialog.selectedFiles();
  // Accepted without a name counts as a failure, not as a cancel; the check also keeps first() off
  // an empty list.
  if (files.isEmpty()) return {Status::kFailed, {}};
  return {Status::kAccepted, files.first().toStdString()};
}

}  // namespace marbrook
