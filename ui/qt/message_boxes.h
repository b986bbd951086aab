#pragma once

class QString;
class QWidget;

namespace marbrook {

// The three kinds of message box the program shows, each with the
// application title as its caption. Tests put their own answers in place.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Exclamation icon, OK.
  virtual void Warn(QWidget* owner, const QString& text) = 0;
  // Question icon, Yes and No with Yes the default, else No; true for Yes.
  virtual bool Ask(QWidget* owner, const QString& text, bool yes_by_default) = 0;
  // Information icon, OK.
  virtual void Inform(QWidget* owner, const QString& text) = 0;
};

// Modal QMessageBoxes.
class QtMessageBoxes : public MessageBoxes {
 public:
  void Warn(QWidget* owner, const QString& text) override;
  bool Ask(QWidget* owner, const QString& text, bool yes_by_default) override;
  void Inform(QWidget* owner, const QString& text) override;
};

}  // namespace marbrook
