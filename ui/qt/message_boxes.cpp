#include "message_boxes.h"

#include <QMessageBox>
#include <QString>

#include "marbrook/build_info.h"

namespace marbrook {
namespace {

QString Caption() { return QString::fromUtf8(build::kTitle); }

// Texts join their lines with CR LF, as the messages are written; a label
// would show the CR as a blank.
QString Displayed(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

}  // namespace

void QtMessageBoxes::Warn(QWidget* owner, const QString& text) {
  QMessageBox::warning(owner, Caption(), Displayed(text), QMessageBox::Ok);
}

bool QtMessageBoxes::Ask(QWidget* owner, const QString& text, bool yes_by_default) {
  return QMessageBox::question(owner, Caption(), Displayed(text), QMessageBox::Yes | QMessageBox::No,
                               yes_by_default ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

void QtMessageBoxes::Inform(QWidget* owner, const QString& text) {
  QMessageBox::information(owner, Caption(), Displayed(text), QMessageBox::Ok);
}

}  // namespace marbrook
