/*
 * Carries a caller's settings into one file dialog and its result back. ShowOpen and ShowSave
 * differ only in the mode they give to Show, which builds a request, runs it through the backend
 * and turns the status into an outcome. Only an accepted result is written to FileName, where it
 * is also the initial name of the next dialog unless the caller sets another.
 */
#include "common_dialog.h"

#include <QFileDialog>
#include <QWidget>

namespace marbrook {

// "A|*.a;*.b|All|*.*" splits into four parts and gives "A (*.a *.b)" and "All (*)". An empty
// filter splits into one empty part, so the list stays empty and Run leaves the dialog's own
// filters alone.
QStringList NameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // A description without its patterns at the end is left out.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
      pattern = pattern.trimmed();
      // "*.*" matches every file where the filter comes from; here it would
      // hide every name without a dot.
      if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    }
    filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

FileDialogResult QtFileDialogBackend::Run(QWidget* owner, const FileDialogRequest& request) {
  QFileDialog dialog(owner);
  // Qt wants this option set before the dialog's other properties.
  dialog.setOption(QFileDialog::DontUseNativeDialog, !native_);
  // The descriptions already show their patterns.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  // Also in the Open dialog: the name of a missing file may be chosen.
  dialog.setFileMode(QFileDialog::AnyFile);
  const bool save = request.mode == FileDialogRequest::Mode::kSave;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirm_overwrite);
  if (!request.name_filters.isEmpty()) dialog.setNameFilters(request.name_filters);
  dialog.setDefaultSuffix(request.default_suffix);
  if (!request.file_name.isEmpty()) dialog.selectFile(request.file_name);

  if (dialog.exec() != QDialog::Accepted) return {FileDialogResult::Status::kCancelled, {}};
  const QStringList files = dialog.selectedFiles();
  // first() needs a file to return, so an accepted dialog without one counts as failed.
  if (files.isEmpty()) return {FileDialogResult::Status::kFailed, {}};
  return {FileDialogResult::Status::kAccepted, files.first()};
}

// The backend is held by reference and must outlive this object, which its QObject parent deletes.
CommonDialog::CommonDialog(FileDialogBackend& backend, QWidget* owner)
    : QObject(owner), backend_(backend), owner_(owner) {}

CommonDialog::Outcome CommonDialog::ShowOpen() { return Show(FileDialogRequest::Mode::kOpen); }

CommonDialog::Outcome CommonDialog::ShowSave() { return Show(FileDialogRequest::Mode::kSave); }

CommonDialog::Outcome CommonDialog::Show(FileDialogRequest::Mode mode) {
  FileDialogRequest request;
  request.mode = mode;
  request.file_name = FileName;
  request.name_filters = NameFilters(Filter);
  request.default_suffix = DefaultExt;
  // Flags of 2 or 3 ask in the Save dialog, 0 or 1 do not; the Open dialog never asks.
  request.confirm_overwrite = mode == FileDialogRequest::Mode::kSave && (Flags & kOverwritePrompt) != 0;

  FileDialogResult result;
  try {
    result = backend_.Run(owner_, request);
  } catch (...) {
    // FileName has not been touched yet, so it keeps the initial name.
    return kFailed;
  }
  switch (result.status) {
    case FileDialogResult::Status::kAccepted:
      FileName = result.path;
      return kAccepted;
    case FileDialogResult::Status::kCancelled:
      return CancelError ? kCancelled : kAccepted;
    case FileDialogResult::Status::kFailed:
      break;
  }
  return kFailed;
}

}  // namespace marbrook
