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

// Plain text always: a file's name in a message is no markup, whatever it
// holds ("<b>.txt").
QMessageBox::StandardButton Show(QWidget* owner, QMessageBox::Icon icon, const QString& text,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton by_default) {
  QMessageBox box(icon, Caption(), Displayed(text), buttons, owner);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(by_default);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void QtMessageBoxes::Warn(QWidget* owner, const QString& text) {
  Show(owner, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtMessageBoxes::Ask(QWidget* owner, const QString& text, bool yes_by_default) {
  return Show(owner, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
              yes_by_default ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

void QtMessageBoxes::Inform(QWidget* owner, const QString& text) {
  Show(owner, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

}  // namespace marbrook
