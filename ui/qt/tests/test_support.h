#pragma once

#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QFile>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "qt/file_dialog.h"
#include "qt/frm_quelm.h"
#include "qt/message_boxes.h"
#include "qt/shell.h"
#include "rules/tests/file_dialog_script.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace marbrook::testing {

// Message boxes that a test answers. Each box is recorded with whether the
// hourglass was showing at that moment.
class RecordingBoxes : public MessageBoxes {
 public:
  enum Kind { kWarning, kQuestion, kInformation };
  struct Box {
    Kind kind;
    QString text;
    bool hourglass;
    bool yes_by_default = true;  // a question's
  };

  void Warn(QWidget*, const QString& text) override { Record(kWarning, text); }
  bool Ask(QWidget*, const QString& text, bool yes_by_default) override {
    Record(kQuestion, text, yes_by_default);
    return answer;
  }
  void Inform(QWidget*, const QString& text) override { Record(kInformation, text); }

  QStringList Texts() const {
    QStringList texts;
    for (const Box& box : shown) texts << box.text;
    return texts;
  }

  bool answer = false;  // to every question
  std::vector<Box> shown;
  // Runs while each box is up, as the user's doings would.
  std::function<void()> meanwhile;

 private:
  void Record(Kind kind, const QString& text, bool yes_by_default = true) {
    shown.push_back({kind, text, QApplication::overrideCursor() != nullptr, yes_by_default});
    if (meanwhile) meanwhile();
  }
};

// File dialogs that a test scripts: each Run is recorded and takes the next
// result, or throws when `throws` is set.
class ScriptedFileDialog : public FileDialogBackend, public test::FileDialogScript {
 public:
  using FileDialogResult = window::FileDialogResult;
  using FileDialogScript::Accept;
  FileDialogResult Run(QWidget*, const QtFileDialogRequest& request) override {
    requests.push_back(request);
    if (meanwhile) meanwhile();
    if (throws) throw std::runtime_error("the dialog failed");
    return Next();
  }

  void Accept(const QString& path) { Accept(path.toStdString()); }

  std::vector<QtFileDialogRequest> requests;
  bool throws = false;
  std::function<void()> meanwhile;
};

class RecordingShell : public ShellOpen {
 public:
  void Open(QWidget*, const QUrl& target) override { opened.push_back(target); }
  void OpenDocument(QWidget*, const QString& path, std::function<void()>) override {
    opened.push_back(QUrl::fromLocalFile(path));
  }
  std::vector<QUrl> opened;
};

class RecordingAbout : public ShellAbout {
 public:
  struct Call {
    QWidget* owner;
    QString application_text;
    QString other_text;
    QIcon icon;
  };
  void Show(QWidget* owner, const QString& application_text, const QString& other_text,
            const QIcon& icon) override {
    calls.push_back({owner, application_text, other_text, icon});
    if (meanwhile) meanwhile();
  }
  std::vector<Call> calls;
  std::function<void()> meanwhile;
};

// Every layer of the window, answered by the test.
struct FakeDesktop {
  RecordingBoxes boxes;
  ScriptedFileDialog file_dialog;
  RecordingShell shell;
  RecordingAbout about;
  ShellAbout* about_layer = &about;  // a test may put the real one in
  ShellOpen* shell_layer = &shell;
  QString executable = QStringLiteral("/nowhere/marbrook");
  bool desktop_opens_documents = true;

  WindowServices Services() {
    return {&boxes, &file_dialog, shell_layer, about_layer, [this] { return executable; },
            [this](const QString&, const QString&) { return desktop_opens_documents; }};
  }
};

// Waits for the next modal window of type T and hands it to `answer`, which
// must close it. Should another window come, or none within five seconds,
// the test fails and whatever modal window there is gets closed.
template <class T>
void AnswerNext(std::function<void(T*)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  auto ticks = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, ticks, answer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* wanted = qobject_cast<T*>(modal); wanted != nullptr && wanted->isVisible()) {
      timer->stop();
      timer->deleteLater();
      answer(wanted);
      return;
    }
    if (++*ticks < 500) return;
    timer->stop();
    timer->deleteLater();
    ADD_FAILURE() << "expected a " << T::staticMetaObject.className() << ", got "
                  << (modal != nullptr ? modal->metaObject()->className() : "none");
    if (modal != nullptr) modal->close();
  });
  timer->start();
}

inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot read)");
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace marbrook::testing
