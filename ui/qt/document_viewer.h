#pragma once

#include <QDialog>

class QPlainTextEdit;
class QString;

namespace marbrook {

// A read-only view of a UTF-8 text document with a close button; Esc closes
// it too. It does not keep its owner waiting.
class DocumentViewer : public QDialog {
  Q_OBJECT

 public:
  explicit DocumentViewer(QWidget* owner);

  // Shows the document, read anew; false, showing nothing, when it cannot be
  // read.
  bool Open(const QString& path);

 private:
  QPlainTextEdit* text_ = nullptr;
};

}  // namespace marbrook
