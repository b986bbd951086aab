// The page written beside its name and put in place when complete, on
// Windows.
#include <algorithm>
#include <random>

#include "failure.h"
#include "handle.h"
#include "platform.h"

namespace marbrook::platform {
namespace {

Error LastError() { return static_cast<Error>(::GetLastError()); }

// A new name in the page's directory, short so that it fits wherever the
// page's own name fits.
std::string NewTemporaryName(const std::string& page) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = page.substr(0, DirectoryPartLength(page)) + "~mb";
  for (int i = 0; i < 8; ++i) name += kDigits[random() % 36];
  return name + ".tmp";
}

// Whether the page's own name is longer than its volume takes. The
// temporary's short name would not tell: the whole file would be converted
// before the last step, the rename, failed.
bool NameTooLong(const std::string& page) {
  const std::size_t directory_length = DirectoryPartLength(page);
  const std::wstring name = ToUtf16(page.substr(directory_length));
  const std::string directory = directory_length == 0 ? std::string(".") : page.substr(0, directory_length);
  // Asked of the folder's handle, the system reads no volume label (which
  // Wine cannot for its root, and says so).
  const Handle folder(::CreateFileW(SystemName(directory).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  DWORD longest = 0;
  if (!folder.valid() ||
      !::GetVolumeInformationByHandleW(folder.get(), nullptr, 0, nullptr, &longest, nullptr, nullptr, 0)) {
    return false;  // the system's own calls will tell
  }
  return longest > 0 && name.size() > longest;
}

// The temporary goes with its handle: when the process ends, however it
// ends, the system deletes it. Only Commit() clears the mark.
bool MarkForDeletion(HANDLE file, bool deletion) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deletion ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

}  // namespace

PageFile::PageFile(const std::string& name, const FileId& input) : name_(name), target_(name) {
  if (IsDeviceName(name)) throw Failure(kCannotCreateOutput, name_, kNameOfADevice);
  const std::wstring target = SystemName(target_);
  FileId existing;
  if (Identify(target_, existing)) {
    if (existing == input) throw Failure(kCannotCreateOutput, name_, kOutputIsTheInput);
    // Opened for writing, without emptying it, to learn whether it may be
    // written (permissions, another program's lock, a directory) and whether
    // it is a device, which gets the page directly.
    Handle file(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) throw Failure(kCannotCreateOutput, name_, LastError());
    // Windows refuses to write a read-only file even to its administrator;
    // so does the page, whoever runs it (Wine's root included).
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(file.get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
      throw Failure(kCannotCreateOutput, name_, Error{ERROR_ACCESS_DENIED});
    }
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
      direct_ = true;
      handle_ = FromHandle(file.release());
      return;
    }
  } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
    // A missing folder, a name Windows does not allow, a drive not ready.
    throw Failure(kCannotCreateOutput, name_, LastError());
  } else if (NameTooLong(target_)) {
    throw Failure(kCannotCreateOutput, name_, Error{ERROR_FILENAME_EXCED_RANGE});
  }

  for (int attempt = 0;; ++attempt) {
    std::string temporary = NewTemporaryName(target_);
    Handle file(::CreateFileW(SystemName(temporary).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.valid()) {
      // Where the file system cannot mark it, only the destructor deletes it.
      MarkForDeletion(file.get(), true);
      temporary_ = std::move(temporary);
      handle_ = FromHandle(file.release());
      return;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS || attempt == 100) {
      throw Failure(kCannotCreateOutput, name_, LastError());
    }
  }
}

PageFile::~PageFile() {
  if (handle_ != -1) ::CloseHandle(AsHandle(handle_));
  if (!temporary_.empty()) ::DeleteFileW(SystemName(temporary_).c_str());
}

void PageFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
    DWORD put = 0;
    if (!::WriteFile(AsHandle(handle_), data, chunk, &put, nullptr)) {
      throw Failure(kCannotWriteOutput, name_, LastError());
    }
    data += put;
    size -= put;
  }
}

void PageFile::Commit() {
  const HANDLE file = AsHandle(handle_);
  // Should the mark stay, the file goes with the handle and the rename
  // below fails: the old page is kept and the failure told.
  if (!direct_) MarkForDeletion(file, false);
  handle_ = -1;
  if (!::CloseHandle(file)) throw Failure(kCannotWriteOutput, name_, LastError());
  if (direct_) return;
  const std::wstring target = SystemName(target_);
  const std::wstring temporary = SystemName(temporary_);
  // ReplaceFileW keeps the old page's attributes and permissions; where it
  // cannot (the page is new, or the file system does not support it), the
  // new file is moved over the name.
  if (!::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                      nullptr) &&
      !::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    throw Failure(kCannotCreateOutput, name_, LastError());
  }
  temporary_.clear();
}

}  // namespace marbrook::platform
