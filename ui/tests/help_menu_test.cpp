/*
 * Checks the Help menu: the path of the help document, the text of the About box and what the menu
 * entries do in a real window. FakeDesktop records what is opened, warned of or shown as About, so
 * a test triggers an entry and then reads the records. The last test puts the real QtShellAbout in
 * place of the recorder and inspects the message box while it is open.
 */
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include <gtest/gtest.h>

#include "frm_quelm.h"
#include "help_menu.h"
#include "marbrook/build_info.h"
#include "test_support.h"

namespace marbrook {
namespace {

using testing::AnswerNext;
using testing::FakeDesktop;
using testing::WriteAll;

const QString kNoDocument = QStringLiteral("ドキュメントファイルが見つかりません.");

// The extension is cut from the file name alone, so the dot in /opt/my.tools stays.
TEST(HelpDocumentPathTest, IsBesideTheProgramUnderItsName) {
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/tools/marbrook", "/opt/tools/marbrook.TXT"},
      {"/opt/tools/conv", "/opt/tools/conv.TXT"},  // renamed: the new name
      {"/opt/tools/Quelm.exe", "/opt/tools/Quelm.TXT"},
      {"/opt/my.tools/marbrook", "/opt/my.tools/marbrook.TXT"},
      {"/marbrook", "//marbrook.TXT"},  // the separator is always put in
  };
  for (const auto& [executable, document] : cases) {
    EXPECT_EQ(HelpDocumentPath(QString::fromUtf8(executable)), QString::fromUtf8(document)) << executable;
  }
}

// Short numbers are padded and long ones never cut: 5 gives "05", 0 gives "00", 123 stays.
TEST(AboutTextTest, ShowsTheMinorNumberWithTwoDigitsAtLeast) {
  struct Case {
    int major;
    int minor;
    const char* text;
  };
  const Case cases[] = {
      {0, 21, "Marbrookのバージョン情報#Marbrook Ver.0.21"},
      {0, 5, "Marbrookのバージョン情報#Marbrook Ver.0.05"},
      {1, 123, "Marbrookのバージョン情報#Marbrook Ver.1.123"},
      {10, 0, "Marbrookのバージョン情報#Marbrook Ver.10.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AboutText(QStringLiteral("Marbrook"), c.major, c.minor), QString::fromUtf8(c.text)) << c.minor;
  }
}

class HelpMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test meets a null window.
    ASSERT_TRUE(dir_.isValid());
    window_ = std::make_unique<frmQuelm>(desktop_.Services());
  }
  void Trigger(const char* entry) const { window_->findChild<QAction*>(QString::fromLatin1(entry))->trigger(); }

  QTemporaryDir dir_;
  FakeDesktop desktop_;
  std::unique_ptr<frmQuelm> window_;
};

TEST_F(HelpMenuTest, OpensTheDocumentOnlyWhenItCanBeRead) {
  ASSERT_TRUE(WriteAll(dir_.filePath(QStringLiteral("marbrook.TXT")), "help"));
  ASSERT_TRUE(WriteAll(dir_.filePath(QStringLiteral("lower.txt")), "help"));
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("folder.TXT")));
  struct Case {
    const char* program;
    const char* opened;  // nullptr: the warning instead
  };
  // The "lower" case relies on a file system that tells lower.txt from lower.TXT.
  const Case cases[] = {
      {"marbrook", "marbrook.TXT"},
      {"missing", nullptr},
      {"lower", nullptr},   // ".TXT" in capitals
      {"folder", nullptr},  // there, but it cannot be read as a file
  };
  for (const Case& c : cases) {
    // Both records are emptied so that each case sees only what its own command did.
    desktop_.boxes.shown.clear();
    desktop_.shell.opened.clear();
    // Asked at each command: the program may have been renamed since.
    desktop_.executable = dir_.filePath(QString::fromLatin1(c.program));
    Trigger("mnuDoc");
    if (c.opened != nullptr) {
      // Fatal on purpose: the next check reads the first element.
      ASSERT_EQ(desktop_.shell.opened.size(), 1u) << c.program;
      EXPECT_EQ(desktop_.shell.opened[0], QUrl::fromLocalFile(dir_.filePath(QString::fromLatin1(c.opened))));
      EXPECT_TRUE(desktop_.boxes.shown.empty()) << c.program;
    } else {
      EXPECT_TRUE(desktop_.shell.opened.empty()) << c.program;
      EXPECT_EQ(desktop_.boxes.Texts(), QStringList{kNoDocument}) << c.program;
    }
  }
}

TEST_F(HelpMenuTest, OpensTheHomePage) {
  Trigger("mnuWeb");
  ASSERT_EQ(desktop_.shell.opened.size(), 1u);
  EXPECT_EQ(desktop_.shell.opened[0], QUrl(QString::fromUtf8(build::kHomePage)));
  // Two addresses that fail to parse could still compare equal, so validity is checked on its own.
  EXPECT_TRUE(desktop_.shell.opened[0].isValid());
  EXPECT_TRUE(desktop_.boxes.shown.empty());
}

TEST_F(HelpMenuTest, ShowsTheAboutBoxWithTheWindowAndItsIcon) {
  Trigger("mnuAbout");
  ASSERT_EQ(desktop_.about.calls.size(), 1u);
  const testing::RecordingAbout::Call& call = desktop_.about.calls[0];
  EXPECT_EQ(call.owner, window_.get());
  // The version is written out here and has to change together with the build constants.
  EXPECT_EQ(call.application_text, QStringLiteral("Marbrookのバージョン情報#Marbrook Ver.0.21"));
  EXPECT_EQ(call.other_text, QString::fromUtf8(build::kCopyright));
  EXPECT_FALSE(call.icon.isNull());
  // Copies of one QIcon share a cache key, so equal keys mean the window's own icon was passed.
  EXPECT_EQ(call.icon.cacheKey(), window_->windowIcon().cacheKey());
}

// The real box, read back: title, first line, other text and icon.
TEST_F(HelpMenuTest, TheAboutBoxShowsWhatItIsGiven) {
  QtShellAbout about;
  desktop_.about_layer = &about;
  // The window from SetUp was built with the recording layer, so it is built again once the real
  // one is set.
  window_ = std::make_unique<frmQuelm>(desktop_.Services());
  // The checks in the lambda run only if the box opens; this flag proves that they did.
  bool seen = false;
  AnswerNext<QMessageBox>([&](QMessageBox* box) {
    seen = true;
    // The text is split at "#": the part before it is the title, the part after it the first line.
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Marbrookのバージョン情報"));
    EXPECT_EQ(box->text(), QStringLiteral("Marbrook Ver.0.21"));
    EXPECT_EQ(box->informativeText(), QString::fromUtf8(build::kCopyright));
    EXPECT_EQ(box->parentWidget(), window_.get());
    const QImage shown = box->iconPixmap().toImage();
    const QImage icon = window_->windowIcon().pixmap(QSize(32, 32)).toImage();
    EXPECT_FALSE(shown.isNull());
    // Images in different formats compare unequal even with the same pixels, hence one format for
    // both.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), icon.convertToFormat(QImage::Format_ARGB32));
    // Closes the box, so that the Trigger call below can return.
    box->button(QMessageBox::Ok)->click();
  });
  Trigger("mnuAbout");
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace marbrook
