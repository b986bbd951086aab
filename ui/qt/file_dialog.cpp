#include "file_dialog.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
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

void ShowColumnsWhole(QFileDialog& dialog) {
  // Qt's own dialog (no desktop's) sizes its detail columns for English:
  // "サイズ" and "種類" and what they show in Japanese come out cut
  // ("8 バ…", "H…ト"). Each column but the name's is as wide as what it
  // shows, the name's taking the rest.
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr) return;
  QHeaderView* header = view->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < header->count(); ++column) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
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
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirm_overwrite);
  if (!request.name_filters.isEmpty()) dialog.setNameFilters(request.name_filters);
  dialog.setDefaultSuffix(request.default_suffix);
  if (!request.file_name.isEmpty()) dialog.selectFile(request.file_name);
  ShowColumnsWhole(dialog);

  if (dialog.exec() != QDialog::Accepted) return {Status::kCancelled, {}};
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return {Status::kFailed, {}};
  return {Status::kAccepted, files.first().toStdString()};
}

}  // namespace marbrook
