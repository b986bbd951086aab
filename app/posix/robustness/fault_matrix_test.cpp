// The program run as a user runs it, against real faults: each row sets up
// one, and every row checks the exit status, the one line on standard error,
// and that every file that was there before is still there with its content,
// and nothing else: the input unchanged, an existing output kept, no
// temporary file left.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "process_harness.h"

namespace marbrook::robustness {
namespace {

using namespace std::chrono_literals;

constexpr char kCreate[] = "出力ファイルを作成できません";
constexpr char kWrite[] = "出力ファイルに書き込めません";

// The file, the fixed text and, where there is one, the system's reason,
// which takes the text's full stop.
std::string Refusal(std::string_view text, std::string_view file, int error = 0) {
  if (error != 0 && text.ends_with('.')) text.remove_suffix(1);
  const std::string reason = error != 0 ? std::string(": ") + std::strerror(error) : "";
  return "marbrook: " + std::string(file) + ": " + std::string(text) + reason + "\n";
}

std::string Failure(std::string_view action, std::string_view file, int error) {
  return "marbrook: " + std::string(file) + ": " + std::string(action) + ": " + std::strerror(error) + "\n";
}

// What a directory holds, entry by entry: the kind and permissions, a
// file's content (or its size and hash, when large), a link's target.
using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const fs::path& dir) {
  Snapshot snap;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    const std::string name = fs::relative(p, dir).string();
    struct stat st {};
    ::lstat(p.c_str(), &st);
    char mode[16];
    std::snprintf(mode, sizeof mode, "mode %o ", st.st_mode);
    std::string what = mode;
    if (S_ISLNK(st.st_mode)) {
      what += "link to " + fs::read_symlink(p).string();
    } else if (S_ISREG(st.st_mode)) {
      const std::string content = ReadFile(p);
      what += content.size() <= 200 ? "file holding \"" + content + "\""
                                    : "file of " + std::to_string(content.size()) + " bytes, hash " +
                                          std::to_string(std::hash<std::string>{}(content));
    }
    snap[name] = what;
  }
  return snap;
}

std::string Big(std::size_t size) {
  std::string text;
  while (text.size() < size) text += "A line of text with <tags> & an address http://example.jp/?a=1&b=2\r\n";
  return text;
}

enum class Way {
  kAsUser,
  kUnprivileged,
  kFileSizeLimit,
  kSmallDisk,
  kReadOnlyDisk,
  kNoThreads,  // unprivileged, allowed no process or thread but its own
  kFailingClose,  // every file written fails at its close, as on NFS
};

struct Fault {
  const char* name;
  std::function<void(const ScratchDir&)> setup;
  std::string argument;
  Way way;
  int status;
  std::string err;
  std::vector<std::string> written = {};  // the new entries a success leaves, as an ordinary run writes them
};

constexpr char kInput[] = "A memo: <b> & http://example.jp/?a=1&b=2\r\n";
constexpr char kOldPage[] = "the page from an earlier conversion\r\n";

const std::string kLongName(250, 'x');  // with ".html", the longest name a directory takes

void Memo(const ScratchDir& d) { WriteFile(d / "memo.txt", kInput); }
void MemoAndOldPage(const ScratchDir& d) {
  Memo(d);
  WriteFile(d / "memo.html", kOldPage);
}
// In a directory that an unprivileged user may write.
void OpenDirectoryWith(const ScratchDir& d, std::size_t input_size) {
  fs::create_directory(d / "open");
  fs::permissions(d / "open", fs::perms(0777));
  WriteFile(d / "open/memo.txt", Big(input_size));
  WriteFile(d / "open/memo.html", kOldPage);
  fs::permissions(d / "open/memo.html", fs::perms(0666));
}

const Fault kFaults[] = {
    {"MissingInput", [](const ScratchDir& d) { WriteFile(d / "memo.html", kOldPage); }, "memo.txt", Way::kAsUser, 1,
     Refusal("入力ファイルが存在しません.", "memo.txt", ENOENT)},
    // A name that would forge a line of its own and colour the terminal is
    // shown quoted, as coreutils shows it: one line, no escape sequence.
    {"ForgedName", [](const ScratchDir& d) { WriteFile(d / "memo.html", kOldPage); },
     "x\nmarbrook: fake\x1b[31mRED\x1b[0m.txt", Way::kAsUser, 1,
     Refusal("入力ファイルが存在しません.", "'x'$'\\n''marbrook: fake'$'\\033''[31mRED'$'\\033''[0m.txt'", ENOENT)},
    {"InputIsADirectory",
     [](const ScratchDir& d) {
       fs::create_directory(d / "memo.txt");
       WriteFile(d / "memo.html", kOldPage);
     },
     "memo.txt", Way::kAsUser, 1, Refusal("入力ファイルがフォルダーです.", "memo.txt")},
    // Named after the FIFO, as given; what matters is that the program does
    // not wait for a writer.
    {"InputIsAFifoWithNoWriter", [](const ScratchDir& d) { ::mkfifo((d / "memo.txt").c_str(), 0644); },
     "memo.txt", Way::kAsUser, 0, "", {"memo.html"}},
    {"InputUnreadable",
     [](const ScratchDir& d) {
       MemoAndOldPage(d);
       fs::permissions(d / "memo.txt", fs::perms::none);
     },
     // There, but not to be read: no "missing" file.
     "memo.txt", Way::kUnprivileged, 1, Refusal("入力ファイルを読み込めません.", "memo.txt", EACCES)},
    // The page's directory is the input's, so only a link can lead the page
    // into a directory that is missing.
    {"OutputDirectoryMissing",
     [](const ScratchDir& d) {
       Memo(d);
       fs::create_symlink("gone/memo.html", d / "memo.html");
     },
     "memo.txt", Way::kAsUser, 2, Failure(kCreate, "memo.html", ENOENT)},
    {"OutputDirectoryNotWritable",
     [](const ScratchDir& d) {
       fs::create_directory(d / "locked");
       WriteFile(d / "locked/memo.txt", kInput);
       fs::permissions(d / "locked", fs::perms(0555));
     },
     "locked/memo.txt", Way::kUnprivileged, 2, Failure(kCreate, "locked/memo.html", EACCES)},
    // The page could be written over in place, but only a file beside it
    // keeps the old page whole until the new one is complete.
    {"OutputDirectoryNotWritableButOutputIs",
     [](const ScratchDir& d) {
       fs::create_directory(d / "locked");
       WriteFile(d / "locked/memo.txt", kInput);
       WriteFile(d / "locked/memo.html", kOldPage);
       fs::permissions(d / "locked/memo.html", fs::perms(0666));
       fs::permissions(d / "locked", fs::perms(0555));
     },
     "locked/memo.txt", Way::kUnprivileged, 2, Failure(kCreate, "locked/memo.html", EACCES)},
    {"OutputNotWritable",
     [](const ScratchDir& d) {
       fs::create_directory(d / "open");
       fs::permissions(d / "open", fs::perms(0777));
       WriteFile(d / "open/memo.txt", kInput);
       WriteFile(d / "open/memo.html", kOldPage);
       fs::permissions(d / "open/memo.html", fs::perms(0444));
     },
     "open/memo.txt", Way::kUnprivileged, 2, Failure(kCreate, "open/memo.html", EACCES)},
    {"OutputNameIsADirectory",
     [](const ScratchDir& d) {
       Memo(d);
       fs::create_directory(d / "memo.html");
       WriteFile(d / "memo.html/index.html", kOldPage);
     },
     "memo.txt", Way::kAsUser, 2, Failure(kCreate, "memo.html", EISDIR)},
    {"OutputIsASymbolicLinkToTheInput",
     [](const ScratchDir& d) {
       Memo(d);
       fs::create_symlink("memo.txt", d / "memo.html");
     },
     "memo.txt", Way::kAsUser, 1, Refusal("ファイル名が同じです.", "memo.html")},
    {"OutputIsAHardLinkOfTheInput",
     [](const ScratchDir& d) {
       Memo(d);
       fs::create_hard_link(d / "memo.txt", d / "memo.html");
     },
     "memo.txt", Way::kAsUser, 1, Refusal("ファイル名が同じです.", "memo.html")},
    // A hidden input has no listed name, so its page is ".html": the input
    // itself, spelled without "./".
    {"OutputIsTheInputWithoutDotSlash", [](const ScratchDir& d) { WriteFile(d / ".html", kInput); }, "./.html",
     Way::kAsUser, 1, Refusal("ファイル名が同じです.", "./.html")},
    {"DiskFullAtTheFileSizeLimit",
     [](const ScratchDir& d) {
       WriteFile(d / "memo.txt", Big(1 << 20));
       WriteFile(d / "memo.html", kOldPage);
     },
     "memo.txt", Way::kFileSizeLimit, 2, Failure(kWrite, "memo.html", EFBIG)},
    // Large enough to be converted in pieces on several threads.
    {"DiskFullWhileConvertingInPieces",
     [](const ScratchDir& d) {
       WriteFile(d / "memo.txt", Big(6 << 20));
       WriteFile(d / "memo.html", kOldPage);
     },
     "memo.txt", Way::kFileSizeLimit, 2, Failure(kWrite, "memo.html", EFBIG)},
    {"DiskFullOnASmallFileSystem",
     [](const ScratchDir& d) {
       WriteFile(d / "memo.txt", Big(100 << 10));
       WriteFile(d / "memo.html", kOldPage);
     },
     "memo.txt", Way::kSmallDisk, 2, Failure(kWrite, "memo.html", ENOSPC)},
    {"OutputOnAReadOnlyFileSystem", MemoAndOldPage, "memo.txt", Way::kReadOnlyDisk, 2,
     Failure(kCreate, "memo.html", EROFS)},
    // Only a file gets a page: nothing is written into a device.
    {"OutputIsAFullDevice",
     [](const ScratchDir& d) {
       Memo(d);
       fs::create_symlink("/dev/full", d / "memo.html");
     },
     "memo.txt", Way::kAsUser, 1, "marbrook: memo.html: 出力ファイルには書き込みません: /dev/full はデバイスです\n"},
    // A write that failed is told at the close: the page is closed before
    // it takes the old one's name, which stays whole. Small and large
    // files, one stream and the pieces.
    {"CloseFails", MemoAndOldPage, "memo.txt", Way::kFailingClose, 2, Failure(kWrite, "memo.html", EIO)},
    {"CloseFailsAfterThePieces",
     [](const ScratchDir& d) {
       WriteFile(d / "memo.txt", Big(6 << 20));
       WriteFile(d / "memo.html", kOldPage);
     },
     "memo.txt", Way::kFailingClose, 2, Failure(kWrite, "memo.html", EIO)},
    // Where no page was, the new one takes its name before the close, and
    // a close that fails takes it away again.
    {"CloseFailsWhereNoPageWas", Memo, "memo.txt", Way::kFailingClose, 2, Failure(kWrite, "memo.html", EIO)},
    // Once failed with "File name too long": the page's hidden name while it
    // was written was 14 bytes longer than its own.
    // The threads only make it faster: where none can be started, a large
    // file's pieces and a small file's writing are done on the one thread.
    {"NoThreadForThePieces", [](const ScratchDir& d) { OpenDirectoryWith(d, 6 << 20); }, "open/memo.txt",
     Way::kNoThreads, 0, "", {"open/memo.html"}},
    {"NoThreadForTheWriting", [](const ScratchDir& d) { OpenDirectoryWith(d, 100 << 10); }, "open/memo.txt",
     Way::kNoThreads, 0, "", {"open/memo.html"}},
    {"OutputNameOf255Bytes", [](const ScratchDir& d) { WriteFile(d / (kLongName + ".txt"), kInput); },
     kLongName + ".txt", Way::kAsUser, 0, "", {kLongName + ".html"}},
};

void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.name; }

// Mounts a small file system over the directory, in a mount namespace of
// this process alone, and takes it away again; it may be made read-only
// once the files are in place, as a write-protected disk.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& dir) : dir_(dir) {
    if (::geteuid() != 0) {
      reason_ = "only root may mount a small tmpfs";
    } else if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
               ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0) {
      reason_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
    } else {
      mounted_ = true;
    }
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  void MakeReadOnly() {
    ASSERT_EQ(::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  }
  const std::string& reason() const { return reason_; }

 private:
  fs::path dir_;
  bool mounted_ = false;
  std::string reason_;
};

class FaultMatrix : public testing::TestWithParam<Fault> {};

TEST_P(FaultMatrix, ReportsAndLosesNothing) {
  const Fault& fault = GetParam();
  ScratchDir dir;
  std::optional<SmallDisk> disk;
  if (fault.way == Way::kSmallDisk || fault.way == Way::kReadOnlyDisk) {
    disk.emplace(dir.path());
    if (!disk->mounted()) GTEST_SKIP() << disk->reason();
  }
  if (fault.way == Way::kNoThreads && ::geteuid() != 0) {
    GTEST_SKIP() << "only root can run the program as another user, whose processes are few";
  }
  fault.setup(dir);
  if (fault.way == Way::kReadOnlyDisk) {
    ASSERT_NO_FATAL_FAILURE(disk->MakeReadOnly());
  }
  Snapshot expected = Take(dir.path());

  ChildRequest request{.args = {fault.argument}, .directory = dir.path()};
  request.unprivileged = fault.way == Way::kUnprivileged || fault.way == Way::kNoThreads;
  if (fault.way == Way::kFileSizeLimit) request.file_size_limit = 64 << 10;
  if (fault.way == Way::kFailingClose) {
    request.environment.push_back(std::string("LD_PRELOAD=") + MARBROOK_FAILING_CLOSE);
    // A sanitizer build would want its own runtime loaded first.
    const char* asan = std::getenv("ASAN_OPTIONS");
    request.environment.push_back("ASAN_OPTIONS=" + (asan != nullptr ? std::string(asan) + ":" : "") +
                                  "verify_asan_link_order=0");
  }
  if (fault.way == Way::kNoThreads) {
    request.process_limit = 1;
    // A sanitizer build's leak check at exit needs a thread of its own.
    const char* asan = std::getenv("ASAN_OPTIONS");
    request.environment.push_back("ASAN_OPTIONS=" + (asan != nullptr ? std::string(asan) + ":" : "") +
                                  "detect_leaks=0");
  }
  const ChildResult r = RunChild(request);

  ASSERT_TRUE(r.in_time) << "still running after " << request.time_limit.count() << " s";
  EXPECT_EQ(r.exit_status, fault.status) << "signal " << r.signal << ", standard error: " << r.err;
  EXPECT_EQ(r.err, fault.err);
  EXPECT_EQ(r.out, "");
  Snapshot after = Take(dir.path());
  if (!fault.written.empty()) {
    ScratchDir ordinary;
    fault.setup(ordinary);
    ASSERT_EQ(RunChild({.args = {fault.argument}, .directory = ordinary.path()}).exit_status, 0);
    const Snapshot ordinary_run = Take(ordinary.path());
    for (const std::string& name : fault.written) {
      EXPECT_EQ(after[name], ordinary_run.at(name)) << name << " is not what an ordinary run writes";
      after.erase(name);
      expected.erase(name);  // the old page it replaced
    }
  }
  EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& param) { return std::string(param.param.name); });

// Links in a folder that others may write to, sticky as /tmp is, planted
// by another user ("nobody"): the page never goes through one of theirs,
// only through the user's own and the folder owner's, as the system's own
// rule (fs.protected_symlinks) has it, whatever the system is set to. Run as
// the folder's user (root here), each row tells its status and message and
// the one file, if any, that got the page; nothing else may change.
struct PlantedLink {
  const char* name;
  std::function<void(const ScratchDir&)> setup;
  std::string argument;
  int status;
  std::string err;
  std::string gets_the_page = {};
};

// Runs `command` (its program by its full name) in `d` as nobody.
void AsNobody(const ScratchDir& d, std::vector<std::string> command) {
  const std::string program = command.front();
  command.erase(command.begin());
  const ChildResult r = RunChild({.args = command, .program = program, .directory = d.path(), .unprivileged = true});
  ASSERT_EQ(r.exit_status, 0) << program << ": " << r.err;
}

constexpr char kVictim[] = "the user's own file, which nobody else may write\n";

// A sticky folder anyone may write to, "shared", holding the memo; the
// user's file beside it.
void Shared(const ScratchDir& d) {
  fs::create_directory(d / "shared");
  fs::permissions(d / "shared", fs::perms(01777));
  WriteFile(d / "shared/memo.txt", kInput);
  WriteFile(d / "victim.cfg", kVictim);
}

std::string Refused(std::string_view reason) {
  return "marbrook: shared/memo.html: 出力ファイルには書き込みません: " + std::string(reason) + "\n";
}

constexpr char kOthersLink[] = "誰でも書き込めるフォルダーにある, 他のユーザーのシンボリックリンクです";

const PlantedLink kPlantedLinks[] = {
    {"OthersLinkToAFile",
     [](const ScratchDir& d) {
       Shared(d);
       AsNobody(d, {"/bin/ln", "-s", "../victim.cfg", "shared/memo.html"});
     },
     "shared/memo.txt", 1, Refused(kOthersLink)},
    {"OthersLinkToADevice",
     [](const ScratchDir& d) {
       Shared(d);
       AsNobody(d, {"/bin/ln", "-s", "/dev/null", "shared/memo.html"});
     },
     "shared/memo.txt", 1, Refused(kOthersLink)},
    {"OthersDanglingLink",
     [](const ScratchDir& d) {
       Shared(d);
       AsNobody(d, {"/bin/ln", "-s", "../new.cfg", "shared/memo.html"});
     },
     "shared/memo.txt", 1, Refused(kOthersLink)},
    {"OwnLink",
     [](const ScratchDir& d) {
       Shared(d);
       fs::create_symlink("../victim.cfg", d / "shared/memo.html");
     },
     "shared/memo.txt", 0, "", "victim.cfg"},
    {"OthersLinkInAFolderNotSticky",
     [](const ScratchDir& d) {
       fs::create_directory(d / "open");
       fs::permissions(d / "open", fs::perms(0777));
       WriteFile(d / "open/memo.txt", kInput);
       WriteFile(d / "victim.cfg", kVictim);
       AsNobody(d, {"/bin/ln", "-s", "../victim.cfg", "open/memo.html"});
     },
     "open/memo.txt", 0, "", "victim.cfg"},
    // Nobody's own sticky folder: whoever may write there could as well
    // have renamed the page.
    {"LinkOfTheFoldersOwner",
     [](const ScratchDir& d) {
       Shared(d);
       AsNobody(d, {"/bin/mkdir", "-m", "1777", "shared/theirs"});
       WriteFile(d / "shared/theirs/memo.txt", kInput);
       AsNobody(d, {"/bin/ln", "-s", "../../victim.cfg", "shared/theirs/memo.html"});
     },
     "shared/theirs/memo.txt", 0, "", "victim.cfg"},
    // The user's own link leads on to one of theirs, which the message names.
    {"ChainOfOwnLinkAndOthers",
     [](const ScratchDir& d) {
       Shared(d);
       fs::create_symlink("next", d / "shared/memo.html");
       AsNobody(d, {"/bin/ln", "-s", "../victim.cfg", "shared/next"});
     },
     "shared/memo.txt", 1, Refused("shared/next は" + std::string(kOthersLink))},
    {"ChainOfOwnLinks",
     [](const ScratchDir& d) {
       Shared(d);
       fs::create_symlink("next", d / "shared/memo.html");
       fs::create_symlink("../victim.cfg", d / "shared/next");
     },
     "shared/memo.txt", 0, "", "victim.cfg"},
    // Opened for writing, a FIFO without a reader would wait for ever.
    {"OthersFifo",
     [](const ScratchDir& d) {
       Shared(d);
       AsNobody(d, {"/usr/bin/mkfifo", "shared/memo.html"});
     },
     "shared/memo.txt", 1, Refused("名前付きパイプ (FIFO) です")},
};

void PrintTo(const PlantedLink& link, std::ostream* os) { *os << link.name; }

class PlantedLinks : public testing::TestWithParam<PlantedLink> {};

TEST_P(PlantedLinks, LeadThePageNowhereButWhereTheSystemAllows) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can plant files as another user";
  if (SetprivPath().empty()) GTEST_SKIP() << "setpriv (util-linux) is missing";
  const PlantedLink& link = GetParam();
  ScratchDir dir;
  if (RunChild({.args = {}, .program = "/bin/true", .directory = dir.path(), .unprivileged = true}).exit_status != 0) {
    GTEST_SKIP() << "nobody may not enter " << dir.path() << ": set TMPDIR to a folder that anyone may enter";
  }
  ASSERT_NO_FATAL_FAILURE(link.setup(dir));
  Snapshot expected = Take(dir.path());
  const ChildResult r = RunChild({.args = {link.argument}, .directory = dir.path(), .time_limit = 10s});
  ASSERT_TRUE(r.in_time) << "still running after 10 s";
  EXPECT_EQ(r.exit_status, link.status) << r.err;
  EXPECT_EQ(r.err, link.err);
  Snapshot after = Take(dir.path());
  if (!link.gets_the_page.empty()) {
    ScratchDir ordinary;
    Memo(ordinary);
    ASSERT_EQ(RunChild({.args = {"memo.txt"}, .directory = ordinary.path()}).exit_status, 0);
    EXPECT_EQ(ReadFile(dir / link.gets_the_page), ReadFile(ordinary / "memo.html"));
    after.erase(link.gets_the_page);
    expected.erase(link.gets_the_page);
  }
  EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Links, PlantedLinks, testing::ValuesIn(kPlantedLinks),
                         [](const testing::TestParamInfo<PlantedLink>& param) { return std::string(param.param.name); });

// The size of a regular file in `dir`, other than `except`, that process
// `pid` has open, and in `link` its name there; -1 while there is none.
long long OpenFileSize(pid_t pid, const fs::path& dir, const fs::path& except, std::string& link) {
  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fds, ec)) {
    const std::string target = fs::read_symlink(entry.path(), ec).string();
    if (ec || !target.starts_with(dir.string() + "/") || target == except.string()) continue;
    struct stat st {};
    if (::stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      link = target;
      return st.st_size;
    }
  }
  return -1;
}

// The input arrives through a FIFO that the test keeps open, so the program
// is certain to be mid-way, its page partly written, when it is killed.
TEST(FaultMatrixKill, KilledMidwayKeepsTheOldPage) {
  ScratchDir dir;
  const fs::path fifo = dir.path() / "memo.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  WriteFile(dir / ".html", kOldPage);  // a FIFO is not listed, so its page is ".html"
  const Snapshot before = Take(dir.path());

  // Read and write, so that opening never waits and the program never sees
  // the end of its input.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0) << std::strerror(errno);
  Child child(ChildRequest{.args = {"memo.txt"}, .directory = dir.path()});

  const std::string input = Big(1 << 20);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  std::string_view rest = input;
  std::string temporary;
  long long written = -1;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!rest.empty()) {
      const ssize_t n = ::write(writer, rest.data(), rest.size());
      if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
    } else if ((written = OpenFileSize(child.pid(), dir.path(), fifo, temporary)) > 0) {
      break;
    }
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_GT(written, 0) << "the program wrote no page within 30 s";
  EXPECT_EQ(ReadFile(dir / ".html"), kOldPage) << "the old page changed before the new one was complete";

  ASSERT_EQ(::kill(child.pid(), SIGKILL), 0);
  const ChildResult r = child.Wait();
  ::close(writer);
  EXPECT_EQ(r.signal, SIGKILL);

  Snapshot after = Take(dir.path());
  // A file system without unnamed files may leave the one hidden temporary
  // file that the program was writing; an unnamed one vanishes with it.
  const bool unnamed = temporary.ends_with(" (deleted)");
  if (!unnamed) {
    EXPECT_TRUE(fs::path(temporary).filename().string().starts_with(".")) << temporary;
    EXPECT_LE(after.size(), before.size() + 1);
    after.erase(fs::path(temporary).filename().string());
  }
  EXPECT_EQ(after, before) << "the program was writing " << temporary;
}

}  // namespace
}  // namespace marbrook::robustness
