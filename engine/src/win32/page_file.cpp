// The page written beside its name and put in place when complete, or onto
// the standard output, on Windows.
#include <aclapi.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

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

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Nothing but a file on a disk gets a page: a device would take it in, and
// a pipe might keep the conversion waiting.
std::string_view NotAFile(HANDLE file) {
  switch (::GetFileType(file)) {
    case FILE_TYPE_DISK:
      return {};
    case FILE_TYPE_PIPE:
      return kIsAPipe;
    default:
      return kIsADevice;
  }
}

std::wstring FullName(const std::wstring& name) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return name;
    if (n < full.size()) {
      full.resize(n);
      return full;
    }
    full.resize(n);
  }
}

// The length of the root of a full name, its separator included: "C:\",
// "\\server\share\", "\\?\C:\", "\\?\UNC\server\share\", "\\?\Volume{...}\".
std::size_t RootLength(std::wstring_view full) {
  std::size_t at = 0;
  int parts = 1;
  if (full.starts_with(L"\\\\?\\UNC\\")) {
    at = 8;
    parts = 2;
  } else if (full.starts_with(L"\\\\?\\")) {
    at = 4;
  } else if (full.starts_with(L"\\\\")) {
    at = 2;
    parts = 2;
  }
  for (; parts > 0; --parts) {
    const std::size_t separator = full.find(L'\\', at);
    if (separator == std::wstring_view::npos) return full.size();
    at = separator + 1;
  }
  return at;
}

// The owner of a file or folder, as its security descriptor names it; none
// where it may not be read.
class Owner {
 public:
  explicit Owner(HANDLE file) {
    if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &sid_, nullptr, nullptr, nullptr,
                          &descriptor_) != ERROR_SUCCESS) {
      sid_ = nullptr;
    }
  }
  ~Owner() { ::LocalFree(descriptor_); }
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  bool Is(PSID other) const { return sid_ != nullptr && other != nullptr && ::EqualSid(sid_, other); }
  PSID sid() const { return sid_; }

 private:
  PSID sid_ = nullptr;
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// Who the process is: its user, and the owner it gives what it makes (for
// an elevated administrator the Administrators group, not the user).
class Account {
 public:
  Account() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    user_ = Query(token, TokenUser);
    owner_ = Query(token, TokenOwner);
    ::CloseHandle(token);
  }
  bool Owns(const Owner& owner) const {
    return (!user_.empty() && owner.Is(reinterpret_cast<const TOKEN_USER*>(user_.data())->User.Sid)) ||
           (!owner_.empty() && owner.Is(reinterpret_cast<const TOKEN_OWNER*>(owner_.data())->Owner));
  }

 private:
  static std::vector<BYTE> Query(HANDLE token, TOKEN_INFORMATION_CLASS what) {
    DWORD size = 0;
    ::GetTokenInformation(token, what, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !::GetTokenInformation(token, what, buffer.data(), size, &size)) buffer.clear();
    return buffer;
  }
  std::vector<BYTE> user_, owner_;
};

// A symbolic link or junction is followed only when it is the user's own or
// its folder owner's, as Linux follows a link in a folder anyone may write
// to: anyone else's may have been put there to lead the page onto a file of
// the user's. One whose owner cannot be read is nobody's to trust.
bool MayFollow(HANDLE link, const std::wstring& folder, const Account& me) {
  const Owner owner(link);
  if (owner.sid() == nullptr) return false;
  if (me.Owns(owner)) return true;
  const Handle holder(::CreateFileW(SystemName(ToUtf8(folder)).c_str(), READ_CONTROL, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return holder.valid() && Owner(holder.get()).Is(owner.sid());
}

// The reparse data of a symbolic link or a junction (ntifs.h's
// REPARSE_DATA_BUFFER, which windows.h does not declare).
struct LinkData {
  ULONG tag;
  USHORT data_length;
  USHORT reserved;
  USHORT substitute_offset;
  USHORT substitute_length;
  USHORT print_offset;
  USHORT print_length;
};

// Where the link `link` in `folder` leads, as a full name; "" where that
// cannot be read, the system's error set.
std::wstring LinkTarget(HANDLE link, const std::wstring& folder) {
  std::vector<BYTE> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD size = 0;
  if (!::DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(), static_cast<DWORD>(buffer.size()),
                         &size, nullptr)) {
    return {};
  }
  ::SetLastError(ERROR_INVALID_REPARSE_DATA);  // for what follows to fail with
  if (size < sizeof(LinkData)) return {};
  LinkData data;
  std::memcpy(&data, buffer.data(), sizeof data);
  // A symbolic link's names follow a word of flags; a junction's follow at once.
  const bool symbolic = data.tag == IO_REPARSE_TAG_SYMLINK;
  const std::size_t names = sizeof data + (symbolic ? sizeof(ULONG) : 0);
  ULONG flags = 0;
  if (symbolic) std::memcpy(&flags, buffer.data() + sizeof data, sizeof flags);
  if (names + data.substitute_offset + data.substitute_length > size) return {};
  std::wstring target(data.substitute_length / sizeof(wchar_t), L'\0');
  std::memcpy(target.data(), buffer.data() + names + data.substitute_offset, data.substitute_length);
  if (symbolic && (flags & SYMLINK_FLAG_RELATIVE) != 0) return FullName(folder + target);
  // The system's own form of a full name: \??\C:\..., \??\UNC\server\...
  if (target.starts_with(L"\\??\\")) target.erase(0, 4);
  if (target.starts_with(L"UNC\\")) return FullName(L"\\\\" + target.substr(4));
  if (target.size() >= 3 && target[1] == L':' && target[2] == L'\\') return FullName(target);
  return FullName(L"\\\\?\\" + target);
}

// Windows' limit on the reparse points followed in one name.
constexpr int kMostLinks = 63;

// Walks the page's full name folder by folder, as the system resolves it,
// and checks each symbolic link and junction on the way: "" when every one
// may be followed, else why not; `walked` is then the name with every link
// on the way replaced by where it leads. Where the walk cannot go on (a
// name not there yet, a folder that may not be read), the system tells the
// rest.
std::string LinkRefusal(const std::string& name, std::wstring& walked) {
  std::wstring& full = walked;
  full = FullName(ToUtf16(name));
  const Account me;
  int links = 0;
  for (std::size_t at = RootLength(full); at < full.size();) {
    const std::size_t end = std::min(full.find(L'\\', at), full.size());
    const std::wstring path = full.substr(0, end);
    const std::wstring wide = SystemName(ToUtf8(path));
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      const bool is_the_name = links == 0 && end == full.size();
      const std::string refusal = is_the_name ? std::string(kIsOthersReparsePoint)
                                              : About(ToUtf8(path), kIsOthersReparsePoint);
      const Handle link(::CreateFileW(wide.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                      nullptr));
      FILE_ATTRIBUTE_TAG_INFO tag{};
      if (!link.valid() || !::GetFileInformationByHandleEx(link.get(), FileAttributeTagInfo, &tag, sizeof tag)) {
        return refusal;
      }
      // Other reparse points (a file held in the cloud, deduplicated) lead nowhere else.
      if (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT) {
        const std::wstring folder = full.substr(0, at);
        if (!MayFollow(link.get(), folder, me)) return refusal;
        if (++links > kMostLinks) return {};  // the system tells
        const std::wstring target = LinkTarget(link.get(), folder);
        // What it leads to could not be checked.
        if (target.empty()) return About(ToUtf8(path), Reason(LastError()));
        full = FullName(target + full.substr(end));
        at = RootLength(full);
        continue;
      }
    }
    at = end + 1;
  }
  return {};
}

bool IdOf(HANDLE file, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return false;
  id = {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  return true;
}

// The name of the open file, links resolved; `otherwise` where the system
// gives none.
std::string FinalName(HANDLE file, const std::string& otherwise) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return otherwise;
    if (n < name.size()) {
      name.resize(n);
      return ToUtf8(name);
    }
    name.resize(n);
  }
}

// The temporary goes with its handle: when the process ends, however it
// ends, the system deletes it. Only Commit() clears the mark.
bool MarkForDeletion(HANDLE file, bool deletion) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deletion ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

}  // namespace

std::string PageRefusal(const std::string& name, RunRecord*) {
  if (IsDeviceName(name)) return std::string(kNameOfADevice);
  std::wstring walked;
  if (std::string refusal = LinkRefusal(name, walked); !refusal.empty()) return refusal;
  // No access asked: what is there is only looked at.
  const Handle file(::CreateFileW(SystemName(name).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid() ? std::string(NotAFile(file.get())) : std::string();
}

PageFile::PageFile(const std::string& name, const FileId& input, RunRecord*) : name_(name), target_(name) {
  if (IsDeviceName(name)) throw Refusal(name_, kNameOfADevice);
  std::wstring walked;
  if (const std::string refusal = LinkRefusal(name, walked); !refusal.empty()) throw Refusal(name_, refusal);
  // No access asked: a file that another program holds is still looked at.
  const Handle there(::CreateFileW(SystemName(name).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (there.valid()) {
    if (const std::string_view what = NotAFile(there.get()); !what.empty()) throw Refusal(name_, what);
    FileId existing, checked;
    if (!IdOf(there.get(), existing)) throw Failure(kCannotCreateOutput, name_, LastError());
    if (existing == input) throw Failure(kCannotCreateOutput, name_, kOutputIsTheInput);
    // The file the system opened must be the one whose way was checked.
    if (!Identify(ToUtf8(walked), checked) || checked != existing) throw Refusal(name_, kChangedWhileChecked);
    // A link stays, and the file it leads to gets the page.
    target_ = FinalName(there.get(), name);
    // Opened for writing, without emptying it, to learn whether it may be
    // written (permissions, another program's lock, a directory).
    const Handle file(::CreateFileW(SystemName(target_).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) throw Failure(kCannotCreateOutput, name_, LastError());
    // Windows refuses to write a read-only file even to its administrator;
    // so does the page, whoever runs it (Wine's root included).
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(file.get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
      throw Failure(kCannotCreateOutput, name_, Error{ERROR_ACCESS_DENIED});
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
  MarkForDeletion(file, false);
  handle_ = -1;
  if (!::CloseHandle(file)) throw Failure(kCannotWriteOutput, name_, LastError());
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

// A GUI program has no console whose keys send it signals, and the system
// deletes a page's new file with the process that holds it.
void EndCleanlyOnSignals() {}

StandardOutput::StandardOutput(const FileId& input) {
  // A GUI program has one only where its starter gave it one.
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    throw Failure(kCannotCreateOutput, kStandardOutput, Error{ERROR_INVALID_HANDLE});
  }
  FileId id;
  if (::GetFileType(out) == FILE_TYPE_DISK && IdOf(out, id) && id == input) {
    throw Refusal(kStandardOutput, kOutputIsTheInput);
  }
  handle_ = FromHandle(out);
}

void StandardOutput::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
    DWORD put = 0;
    if (!::WriteFile(AsHandle(handle_), data, chunk, &put, nullptr)) {
      throw Failure(kCannotWriteOutput, kStandardOutput, LastError());
    }
    data += put;
    size -= put;
  }
}

}  // namespace marbrook::platform
