#pragma once

#include <deque>
#include <string>

#include <gtest/gtest.h>

#include "rules/common_dialog.h"

namespace marbrook::test {

// The results a test scripts for a toolkit's file dialogs, taken in turn.
class FileDialogScript {
 public:
  using FileDialogResult = window::FileDialogResult;

  void Accept(const std::string& path) { results.push_back({FileDialogResult::Status::kAccepted, path}); }
  void Cancel() { results.push_back({FileDialogResult::Status::kCancelled, {}}); }
  void Fail() { results.push_back({FileDialogResult::Status::kFailed, {}}); }

  // The next result; a dialog that none was scripted for fails the test.
  FileDialogResult Next() {
    if (results.empty()) {
      ADD_FAILURE() << "a file dialog nobody expected";
      return {FileDialogResult::Status::kCancelled, {}};
    }
    const FileDialogResult result = results.front();
    results.pop_front();
    return result;
  }

  std::deque<FileDialogResult> results;
};

}  // namespace marbrook::test
