#pragma once

// What a run over many files keeps on Windows (marbrook::Run): the folders
// its pages go into, each walked and opened once, and held open for the run.

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform.h"

namespace marbrook::platform {

// A folder of the run, as a directory part of its pages' names leads to it.
struct RunFolder {
  // The folder itself, its way walked as a page's, each link on it checked;
  // invalid where the walk refused or failed, or what was opened is no
  // folder, and each page there then takes the whole way.
  HANDLE handle = INVALID_HANDLE_VALUE;
};

class RunRecord {
 public:
  RunRecord() = default;
  ~RunRecord();
  RunRecord(const RunRecord&) = delete;
  RunRecord& operator=(const RunRecord&) = delete;

  // The folder of the directory part `directory` ("" for the current
  // folder), walked and opened when first asked for.
  RunFolder* FolderOf(std::string_view directory);

 private:
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<RunFolder>, std::less<>> folders_;
};

}  // namespace marbrook::platform
