/*
 * Shows a text file in a read-only window that does not block its owner. The constructor builds
 * the text pane and the close button once; Open may then be called again and again, each time
 * reading the file afresh and bringing the same window to the front.
 */
#include "document_viewer.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "marbrook/build_info.h"

namespace marbrook {

DocumentViewer::DocumentViewer(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("docViewer"));
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("docText"));
  text_->setReadOnly(true);
  // The document lines up its headings' underlines and its lists by
  // characters.
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The Close button has the reject role, and reject() only hides the dialog, so Open can show it
  // again.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(buttons);
  // About eighty columns of thirty lines, as a text document is written.
  const QFontMetrics metrics(text_->font());
  resize(metrics.horizontalAdvance(QLatin1Char('M')) * 80, metrics.lineSpacing() * 30);
}

bool DocumentViewer::Open(const QString& path) {
  QFile file(path);
  // Fails before anything is changed: text and title of an earlier document stay as they were.
  if (!file.open(QIODevice::ReadOnly)) return false;
  text_->setPlainText(QString::fromUtf8(file.readAll()));
  setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - ") + QString::fromUtf8(build::kTitle));
  show();
  raise();
  activateWindow();
  text_->setFocus();
  return true;
}

}  // namespace marbrook
