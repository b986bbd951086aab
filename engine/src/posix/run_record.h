#pragma once

// What a run over many files keeps on POSIX systems (marbrook::Run): the
// folders its names lead into, each walked and opened once, and the last
// looks at names, so that the several checks of one file look at each name
// once.

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

namespace marbrook::platform {

// One look at a name: lstat's answer, and stat's, which differs only where
// the name is a link.
struct Look {
  int error = 0;  // lstat's errno, 0 when there is an entry
  struct stat entry {};
  int target_error = 0;  // stat's: the file that the name leads to
  struct stat target {};
};

// A folder of the run, as a directory part of its names leads to it.
struct RunFolder {
  // Where the walk to it ended, each link on the way checked as for a page:
  // the folder's name without links, its stat, how many links it followed.
  std::string path;
  struct stat st {};
  int links = 0;
  // The folder itself (O_PATH), held open for the run; -1 where the walk
  // refused or failed, or the folder opened is not the one walked, and each
  // name there is then looked at the whole way.
  int fd = -1;
  // Known to keep names as given: another letter case of a name there led
  // to no file or to another one.
  std::atomic<bool> keeps_names{false};
  // Its file system has no unnamed files (O_TMPFILE): each page's new file
  // takes a hidden name at once.
  std::atomic<bool> no_unnamed_files{false};
  // The hidden names of pages in it (".memo.html.XXXXXXXX.tmp"), listed
  // once, when the first page of the run has replaced an old one there:
  // those a killed run left are taken away as each page is written.
  std::once_flag hidden_listed;
  std::vector<std::string> hidden;
};

class RunRecord {
 public:
  RunRecord() = default;
  ~RunRecord();
  RunRecord(const RunRecord&) = delete;
  RunRecord& operator=(const RunRecord&) = delete;

  // The look at `name`, made when it was first asked for since the last
  // conversion began.
  Look LookAt(const std::string& name);
  // Forgets the looks: a conversion changes what is there.
  void Forget();

  // The folder of the directory part `directory` ("" for the current
  // folder), walked and opened when first asked for; null when the run
  // already holds as many folders open as it may. Only its atomics change
  // once it is made, and its hidden names once listed.
  RunFolder* FolderOf(std::string_view directory);

 private:
  struct Remembered {
    std::string name;
    Look look;
    std::uint64_t used = 0;  // 0 for none
  };
  std::mutex looks_mutex_;
  std::array<Remembered, 8> looks_;
  std::uint64_t clock_ = 0;
  std::atomic<bool> remembering_{false};

  std::shared_mutex folders_mutex_;
  std::map<std::string, std::unique_ptr<RunFolder>, std::less<>> folders_;
  std::size_t most_folders_ = 0;  // set at the first folder
};

}  // namespace marbrook::platform
