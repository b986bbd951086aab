/*
 * Checks the way from the window's filter text and browse commands to a file dialog, in three
 * steps. NameFilters is tried on its own; then frmQuelm runs over a fake desktop, whose recorded
 * requests show what a button or menu entry asks for; last, window::CommonDialog drives Qt's real
 * dialog through QtFileDialogBackend. ShowSave and ShowOpen return only when the dialog closes, so
 * the code that answers it is registered with AnswerNext beforehand and runs inside that call.
 */
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QTest>
#include <QTreeView>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

#include "qt/file_dialog.h"
#include "qt/frm_quelm.h"
#include "test_support.h"

namespace marbrook {
namespace {

using testing::AnswerNext;
using testing::FakeDesktop;
using testing::WriteAll;
using Mode = window::FileDialogRequest::Mode;

// The setting alternates descriptions and patterns, parted by "|": here four parts make two
// filters.
const QString kOpenFilter = QStringLiteral("Text(*.txt;*.doc)|*.txt;*.doc|All Files(*.*)|*.*");
const QString kSaveFilter = QStringLiteral("Hyper Text(*.htm;*.html)|*.htm;*.html|All Files(*.*)|*.*");
// The description keeps its own "(*.txt;*.doc)", and the patterns follow in a second pair of
// parentheses, with blanks in place of ";".
const QStringList kOpenNameFilters = {"Text(*.txt;*.doc) (*.txt *.doc)", "All Files(*.*) (*)"};
const QStringList kSaveNameFilters = {"Hyper Text(*.htm;*.html) (*.htm *.html)", "All Files(*.*) (*)"};

TEST(NameFiltersTest, TurnsTheFilterSettingIntoQtFilters) {
  EXPECT_EQ(NameFilters(kOpenFilter), kOpenNameFilters);
  // "*.*" would hide the names without a dot.
  EXPECT_EQ(NameFilters(kSaveFilter), kSaveNameFilters);
  // An empty setting gives no filter at all, not one empty filter.
  EXPECT_EQ(NameFilters(QString()), QStringList());
  // Three parts make one pair and a description without patterns; the odd one is dropped.
  EXPECT_EQ(NameFilters(QStringLiteral("Text|*.txt|Dangling")), QStringList{"Text (*.txt)"});
}

// The window keeps bare pointers to its services, so desktop_ is declared before window_ and
// outlives it.
class BrowseTest : public ::testing::Test {
 protected:
  void SetUp() override { window_ = std::make_unique<frmQuelm>(desktop_.Services()); }

  // Controls are found by object name, so those names in the window must stay as they are for
  // these tests.
  QLineEdit* Box(const char* name) const { return window_->findChild<QLineEdit*>(QString::fromLatin1(name)); }
  void BrowseInput() const { window_->findChild<QPushButton*>(QStringLiteral("cmdIBrows"))->click(); }
  void BrowseOutput() const { window_->findChild<QPushButton*>(QStringLiteral("cmdOBrows"))->click(); }
  // Valid only after a browse: back() on an empty list is undefined.
  const QtFileDialogRequest& LastRequest() const { return desktop_.file_dialog.requests.back(); }

  FakeDesktop desktop_;
  std::unique_ptr<frmQuelm> window_;
};

// The window's settings reach the Qt dialog in its terms.
TEST_F(BrowseTest, ButtonsAndMenuEntriesShareTheOperations) {
  // The order matters: the checks after the loop read the last request, which must come from a
  // save.
  const std::pair<std::function<void()>, Mode> ways[] = {
      {[this] { BrowseInput(); }, Mode::kOpen},
      {[this] { window_->findChild<QAction*>(QStringLiteral("mnuIBrows"))->trigger(); }, Mode::kOpen},
      {[this] { BrowseOutput(); }, Mode::kSave},
      {[this] { window_->findChild<QAction*>(QStringLiteral("mnuOBrows"))->trigger(); }, Mode::kSave},
  };
  for (const auto& [browse, mode] : ways) {
    // The answer must be in place before browse(), which takes the dialog's result before it
    // returns.
    desktop_.file_dialog.Accept(QStringLiteral("/chosen"));
    browse();
    const bool save = mode == Mode::kSave;
    EXPECT_EQ(LastRequest().mode, mode);
    EXPECT_EQ(LastRequest().name_filters, save ? kSaveNameFilters : kOpenNameFilters);
    EXPECT_EQ(LastRequest().confirm_overwrite, save);
  }
  EXPECT_EQ(LastRequest().default_suffix, QStringLiteral("html"));
  // The two opens filled the first box and the two saves the second.
  EXPECT_EQ(Box("txtIFname")->text(), QStringLiteral("/chosen"));
  EXPECT_EQ(Box("txtOFname")->text(), QStringLiteral("/chosen"));
}

// As the user types a name into the dialog's name box.
void Type(QFileDialog* dialog, const QString& name) {
  // "fileNameEdit" is the object name Qt gives the name box in its own dialog. The assertion
  // leaves this function only, not the test that calls it.
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr);
  edit->setText(name);
}

// The real dialog: the settings reach it, and it gives back a full path.
TEST(QtFileDialogTest, TheSettingsReachTheDialog) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("old.html")), "old"));
  // Qt's own dialog is asked for because its widgets can be found as children; a platform dialog
  // would offer none.
  QtFileDialogBackend backend(/*native=*/false);
  QWidget owner;
  // The lambda holds backend and owner by reference, so both are declared before the dialog and
  // outlive it.
  window::CommonDialog dialog([&](const window::FileDialogRequest& r) { return backend.Run(&owner, ToQt(r)); });
  dialog.CancelError = true;
  dialog.DefaultExt = "html";
  // One path sets two things, both checked below: its folder becomes the dialog's directory and
  // its last part the selected name. The file need not exist.
  dialog.FileName = dir.filePath(QStringLiteral("memo.html")).toStdString();
  dialog.Filter = kSaveFilter.toStdString();
  dialog.Flags = window::CommonDialog::kOverwritePrompt;

  // Save: "old" gets the default suffix, names an existing file, and the
  // dialog asks first.
  QString asked;
  AnswerNext<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(d->nameFilters(), kSaveNameFilters);
    EXPECT_EQ(d->defaultSuffix(), QStringLiteral("html"));
    EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(d->directory().absolutePath(), dir.path());
    EXPECT_EQ(d->selectedFiles(), QStringList{dir.filePath(QStringLiteral("memo.html"))});
    // Registered before "accept" is invoked, since accepting opens the question in a nested event
    // loop and returns only after it is answered.
    AnswerNext<QMessageBox>([&](QMessageBox* box) {
      asked = box->text();
      box->button(QMessageBox::Yes)->click();
    });
    Type(d, QStringLiteral("old"));
    QMetaObject::invokeMethod(d, "accept");  // as the Save or Open button does
  });
  EXPECT_EQ(dialog.ShowSave(), window::CommonDialog::kAccepted);
  EXPECT_EQ(dialog.FileName, dir.filePath(QStringLiteral("old.html")).toStdString());
  // Had no question come, `asked` would still be empty, so this also proves that the box was
  // shown.
  EXPECT_TRUE(asked.contains(QStringLiteral("old.html"))) << asked.toStdString();

  // Open: no question for an existing file; the default suffix stays.
  dialog.Filter = kOpenFilter.toStdString();
  // Takes away the overwrite prompt that the save above set.
  dialog.Flags = 0;
  dialog.FileName = dir.filePath(QStringLiteral("memo.txt")).toStdString();
  AnswerNext<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("開く")) << "Qt's translation";
    EXPECT_EQ(d->nameFilters(), kOpenNameFilters);
    EXPECT_EQ(d->defaultSuffix(), QStringLiteral("html"));
    EXPECT_EQ(d->selectedFiles(), QStringList{dir.filePath(QStringLiteral("memo.txt"))});
    Type(d, QStringLiteral("old.html"));
    QMetaObject::invokeMethod(d, "accept");  // as the Save or Open button does
  });
  EXPECT_EQ(dialog.ShowOpen(), window::CommonDialog::kAccepted);
  EXPECT_EQ(dialog.FileName, dir.filePath(QStringLiteral("old.html")).toStdString());

  AnswerNext<QFileDialog>([](QFileDialog* d) { d->reject(); });
  EXPECT_EQ(dialog.ShowOpen(), window::CommonDialog::kCancelled);
  // Cancelling leaves the name of the last accepted choice in place; it is neither cleared nor
  // changed.
  EXPECT_EQ(dialog.FileName, dir.filePath(QStringLiteral("old.html")).toStdString());
}

// Qt's own dialog in Japanese: its size, type and date columns show the
// longest of what they hold whole, as their headings ("2…ト" before).
TEST(QtFileDialogTest, TheDetailColumnsShowWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // This file and the folder below make the two rows waited for later; 123456 bytes give the size
  // column several digits to show.
  ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("page.html")), QByteArray(123456, 'x')));
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("フォルダー")));
  QtFileDialogBackend backend(/*native=*/false);
  QWidget owner;
  window::CommonDialog dialog([&](const window::FileDialogRequest& r) { return backend.Run(&owner, ToQt(r)); });
  dialog.CancelError = true;
  dialog.FileName = dir.filePath(QStringLiteral("memo.html")).toStdString();
  dialog.Filter = kSaveFilter.toStdString();
  AnswerNext<QFileDialog>([](QFileDialog* d) {
    auto* view = d->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    d->setViewMode(QFileDialog::Detail);
    // The folder is read on a thread of the model's.
    EXPECT_TRUE(QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) == 2; }));
    // The rows can be there before the columns have been fitted to them, so the event loop gets a
    // little longer before the widths are measured.
    QTest::qWait(100);
    const QHeaderView* header = view->header();
    const QAbstractItemModel* model = view->model();
    const QFontMetrics metrics(view->font());
    // Starts at 1: column 0 holds the names, which may be cut short.
    for (int column = 1; column < header->count(); ++column) {
      const QString heading = model->headerData(column, Qt::Horizontal).toString();
      // The size hint is the width that the heading needs.
      EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << heading.toStdString();
      for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QString shown = model->index(row, column, view->rootIndex()).data().toString();
        // Strictly greater, as a cell also needs some margin around its text.
        EXPECT_GT(header->sectionSize(column), metrics.horizontalAdvance(shown)) << shown.toStdString();
      }
    }
    d->reject();
  });
  EXPECT_EQ(dialog.ShowSave(), window::CommonDialog::kCancelled);
}

}  // namespace
}  // namespace marbrook
