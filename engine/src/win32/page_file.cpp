// The page written beside its name and put in place when complete, or onto
// the standard output, on Windows.
#include <windows.h>

#include <aclapi.h>
#include <winioctl.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "failure.h"
#include "handle.h"
#include "platform.h"
#include "run_record.h"

namespace marbrook::platform {
namespace {

Error LastError() { return static_cast<Error>(::GetLastError()); }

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

// Opens `name`, one component, in the folder `folder` itself, as openat()
// does: nothing on the folder's way is looked up again. INVALID_HANDLE_VALUE
// with the system's error where it cannot.
HANDLE OpenIn(HANDLE folder, std::wstring_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
              ULONG options, Error& error, ULONG attributes = FILE_ATTRIBUTE_NORMAL) {
  UNICODE_STRING unicode;
  unicode.Buffer = const_cast<PWSTR>(name.data());
  unicode.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  unicode.MaximumLength = unicode.Length;
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &unicode, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE file = nullptr;
  const NTSTATUS status = ::NtCreateFile(&file, access | SYNCHRONIZE, &object, &io, nullptr, attributes, share,
                                         disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (status < 0) {
    error = ::RtlNtStatusToDosError(status);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

// Whether an open file is a symbolic link or a junction itself, which leads
// elsewhere, rather than what one leads to.
bool IsALink(HANDLE file) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return ::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

// The folder `name` itself, held open to put pages in: not a link to one
// (the walk followed those), and a folder. Invalid, with the error, where
// it is not.
Handle OpenFolder(const std::wstring& name, Error& error) {
  Handle folder(::CreateFileW(SystemName(ToUtf8(name)).c_str(),
                              FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_TRAVERSE | SYNCHRONIZE, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder.valid()) {
    error = LastError();
    return folder;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(folder.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      IsALink(folder.get())) {
    error = 0;
    return Handle(INVALID_HANDLE_VALUE);
  }
  return folder;
}

// A full name split at its last separator: the folder, its separator
// included, and the last component.
std::pair<std::wstring, std::wstring> SplitFull(const std::wstring& full) {
  const std::size_t separator = full.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return {L".\\", full};
  return {full.substr(0, separator + 1), full.substr(separator + 1)};
}

// Whether `base`, a page's own name, is longer than the volume of `folder`
// takes. The temporary's short name would not tell: the whole file would be
// converted before the last step, the rename, failed. Asked of the folder's
// handle, the system reads no volume label (which Wine cannot for its root,
// and says so).
bool NameTooLong(HANDLE folder, const std::wstring& base) {
  DWORD longest = 0;
  if (!::GetVolumeInformationByHandleW(folder, nullptr, 0, nullptr, &longest, nullptr, nullptr, 0)) {
    return false;  // the system's own calls will tell
  }
  return longest > 0 && base.size() > longest;
}

// Gives the new page the old one's look, as far as it may: its attributes
// (hidden, archive, not indexed), its creation time and its own
// permissions, where it has any beyond those of its folder. The new content
// matters more: nothing here fails the page.
void KeepLookOf(HANDLE old_page, HANDLE page) {
  FILE_BASIC_INFO basic{};
  if (::GetFileInformationByHandleEx(old_page, FileBasicInfo, &basic, sizeof basic)) {
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO kept{};
    kept.CreationTime = basic.CreationTime;
    kept.FileAttributes = (basic.FileAttributes & kKept) != 0 ? basic.FileAttributes & kKept : FILE_ATTRIBUTE_NORMAL;
    ::SetFileInformationByHandle(page, FileBasicInfo, &kept, sizeof kept);
  }
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(old_page, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
    return;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  const bool is_protected = ::GetSecurityDescriptorControl(descriptor, &control, &revision) &&
                            (control & SE_DACL_PROTECTED) != 0;
  bool own_entries = false;
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount && !own_entries; ++i) {
    void* entry = nullptr;
    own_entries = ::GetAce(dacl, i, &entry) && (static_cast<ACE_HEADER*>(entry)->AceFlags & INHERITED_ACE) == 0;
  }
  // One made in the same folder has inherited the same, and nothing else.
  if (dacl != nullptr && (is_protected || own_entries)) {
    ::SetSecurityInfo(page, SE_FILE_OBJECT,
                      DACL_SECURITY_INFORMATION |
                          (is_protected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION),
                      nullptr, nullptr, dacl, nullptr);
  }
  ::LocalFree(descriptor);
}

// A temporary's name, "~mb", eight of these and ".tmp".
constexpr wchar_t kTemporaryDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";

bool IsTemporaryName(std::wstring_view name) {
  return name.size() == 15 && name.starts_with(L"~mb") && name.ends_with(L".tmp") &&
         name.substr(3, 8).find_first_not_of(kTemporaryDigits) == std::wstring_view::npos;
}

// Takes away the temporaries that a process ended between clearing a page's
// mark and its rename left in `folder`: files of the pattern, the user's own,
// that no process has open (each opens its own for itself alone, and the
// open here asks the same). Each folder once in a process: what is left is
// left by a process that ended before.
void RemoveLeftovers(HANDLE folder) {
  FileId id;
  if (!IdOf(folder, id)) return;
  {
    static std::mutex mutex;
    static std::vector<FileId> done;
    const std::lock_guard lock(mutex);
    if (std::find(done.begin(), done.end(), id) != done.end()) return;
    done.push_back(id);
  }
  std::vector<std::wstring> names;
  std::vector<BYTE> buffer(64 * 1024);
  for (FILE_INFO_BY_HANDLE_CLASS what = FileFullDirectoryRestartInfo;
       ::GetFileInformationByHandleEx(folder, what, buffer.data(), static_cast<DWORD>(buffer.size()));
       what = FileFullDirectoryInfo) {
    for (std::size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(buffer.data() + at);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if ((entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsTemporaryName(name)) names.emplace_back(name);
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  const Account me;
  for (const std::wstring& name : names) {
    Error error = 0;
    const Handle file(OpenIn(folder, name, DELETE | READ_CONTROL, 0, FILE_OPEN,
                             FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, error));
    if (file.valid() && !IsALink(file.get()) && me.Owns(Owner(file.get()))) MarkForDeletion(file.get(), true);
  }
}

}  // namespace

RunRecord::~RunRecord() {
  for (const auto& [directory, folder] : folders_) {
    if (folder->handle != INVALID_HANDLE_VALUE) ::CloseHandle(folder->handle);
  }
}

RunFolder* RunRecord::FolderOf(std::string_view directory) {
  const std::lock_guard lock(mutex_);
  if (const auto found = folders_.find(directory); found != folders_.end()) return found->second.get();
  auto folder = std::make_unique<RunFolder>();
  // Walked as a page's way is, its last component the folder itself.
  std::wstring walked;
  if (LinkRefusal(directory.empty() ? std::string(".\\") : std::string(directory), walked).empty()) {
    Error error = 0;
    folder->handle = OpenFolder(walked, error).release();
  }
  return folders_.emplace(std::string(directory), std::move(folder)).first->second.get();
}

std::string PageRefusal(const std::string& name, RunRecord*) {
  if (IsDeviceName(name)) return std::string(kNameOfADevice);
  std::wstring walked;
  if (std::string refusal = LinkRefusal(name, walked); !refusal.empty()) return refusal;
  // No access asked: what is there is only looked at.
  const Handle file(::CreateFileW(SystemName(name).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid() ? std::string(NotAFile(file.get())) : std::string();
}

PageFile::PageFile(const std::string& name, const FileId& input, RunRecord* run) : name_(name), target_(name) {
  if (IsDeviceName(name)) throw Refusal(name_, kNameOfADevice);
  Error error = 0;
  // Where the page goes: its folder, held open, and its own name there.
  Handle own_folder(INVALID_HANDLE_VALUE);
  HANDLE folder = INVALID_HANDLE_VALUE;
  std::wstring base;
  Handle old_page(INVALID_HANDLE_VALUE);  // the page there, opened in the folder
  // Within a run, a page's own name in a folder that the run walked and
  // holds is looked at there: no entry, or a file, takes the page there;
  // anything else (a link, a folder, what is no file) the whole way.
  if (RunFolder* const held = run != nullptr ? run->FolderOf(std::string_view(name).substr(0, DirectoryPartLength(name)))
                                             : nullptr;
      held != nullptr && held->handle != INVALID_HANDLE_VALUE) {
    base = SplitFull(FullName(ToUtf16(name))).second;
    if (!base.empty() && base != L"." && base != L"..") {
      Handle there(OpenIn(held->handle, base, FILE_READ_ATTRIBUTES | READ_CONTROL, kShareAll, FILE_OPEN,
                          FILE_OPEN_REPARSE_POINT, error));
      BY_HANDLE_FILE_INFORMATION info{};
      if (!there.valid() && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) {
        folder = held->handle;
      } else if (there.valid() && ::GetFileInformationByHandle(there.get(), &info) &&
                 (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                 NotAFile(there.get()).empty()) {
        folder = held->handle;
        old_page = std::move(there);
      }
    }
  }
  if (folder == INVALID_HANDLE_VALUE) {
    std::wstring walked;
    if (const std::string refusal = LinkRefusal(name, walked); !refusal.empty()) throw Refusal(name_, refusal);
    // No access asked: a file that another program holds is still looked at.
    const Handle there(::CreateFileW(SystemName(name).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    FileId existing;
    std::wstring folder_name;
    if (there.valid()) {
      if (const std::string_view what = NotAFile(there.get()); !what.empty()) throw Refusal(name_, what);
      FileId checked;
      if (!IdOf(there.get(), existing)) throw Failure(kCannotCreateOutput, name_, LastError());
      // The file the system opened must be the one whose way was checked.
      if (!Identify(ToUtf8(walked), checked) || checked != existing) throw Refusal(name_, kChangedWhileChecked);
      // A link stays, and the file it leads to gets the page.
      std::tie(folder_name, base) = SplitFull(ToUtf16(FinalName(there.get(), name)));
    } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
      // A missing folder, a name Windows does not allow, a drive not ready.
      throw Failure(kCannotCreateOutput, name_, LastError());
    } else {
      std::tie(folder_name, base) = SplitFull(walked);
    }
    own_folder = OpenFolder(folder_name, error);
    if (!own_folder.valid()) {
      if (error != 0) throw Failure(kCannotCreateOutput, name_, error);
      throw Refusal(name_, kChangedWhileChecked);
    }
    folder = own_folder.get();
    if (there.valid()) {
      // And it must be the one in the folder held.
      old_page = Handle(OpenIn(folder, base, FILE_READ_ATTRIBUTES | READ_CONTROL, kShareAll, FILE_OPEN,
                               FILE_OPEN_REPARSE_POINT, error));
      FileId found;
      if (!old_page.valid() || !IdOf(old_page.get(), found) || found != existing) {
        throw Refusal(name_, kChangedWhileChecked);
      }
    }
  }

  if (old_page.valid()) {
    FileId existing;
    if (!IdOf(old_page.get(), existing)) throw Failure(kCannotCreateOutput, name_, LastError());
    if (existing == input) throw Failure(kCannotCreateOutput, name_, kOutputIsTheInput);
    // Opened for writing, without emptying it, to learn whether it may be
    // written (permissions, another program's lock).
    const Handle writable(OpenIn(folder, base, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN,
                                 FILE_NON_DIRECTORY_FILE, error));
    if (!writable.valid()) throw Failure(kCannotCreateOutput, name_, error);
    // Windows refuses to write a read-only file even to its administrator;
    // so does the page, whoever runs it (Wine's root included).
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(old_page.get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
      throw Failure(kCannotCreateOutput, name_, Error{ERROR_ACCESS_DENIED});
    }
  } else if (NameTooLong(folder, base)) {
    throw Failure(kCannotCreateOutput, name_, Error{ERROR_FILENAME_EXCED_RANGE});
  }

  thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0;; ++attempt) {
    std::wstring temporary = L"~mb";
    for (int i = 0; i < 8; ++i) temporary += kTemporaryDigits[random() % 36];
    temporary += L".tmp";
    Handle file(OpenIn(folder, temporary, GENERIC_WRITE | DELETE | WRITE_DAC, 0, FILE_CREATE,
                       FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY, error));
    if (file.valid()) {
      // Where the file system cannot mark it, only the destructor deletes it.
      MarkForDeletion(file.get(), true);
      if (old_page.valid()) KeepLookOf(old_page.get(), file.get());
      temporary_ = ToUtf8(temporary);
      target_ = ToUtf8(base);
      handle_ = FromHandle(file.release());
      owns_folder_ = own_folder.valid();
      folder_ = FromHandle(owns_folder_ ? own_folder.release() : folder);
      fresh_ = !old_page.valid();
      return;
    }
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100) {
      throw Failure(kCannotCreateOutput, name_, error);
    }
  }
}

PageFile::~PageFile() {
  if (handle_ != -1) {
    const HANDLE file = AsHandle(handle_);
    // Marked again where Commit() failed after clearing the mark.
    const bool marked = temporary_.empty() || MarkForDeletion(file, true);
    ::CloseHandle(file);
    if (!marked) {
      Error error = 0;
      const Handle gone(OpenIn(AsHandle(folder_), ToUtf16(temporary_), DELETE, kShareAll, FILE_OPEN,
                               FILE_NON_DIRECTORY_FILE | FILE_DELETE_ON_CLOSE, error));
    }
  }
  if (folder_ != -1 && owns_folder_) ::CloseHandle(AsHandle(folder_));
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
  const HANDLE folder = AsHandle(folder_);
  // Renamed by its own handle into the folder held, over the old page, the
  // moment its mark is cleared: a process ended between the two leaves it
  // (RemoveLeftovers); should the mark stay, the rename fails and the file
  // goes with the handle. Closed after: Windows tells no failed write at
  // the close.
  const std::wstring base = ToUtf16(target_);
  std::vector<BYTE> buffer(offsetof(FILE_RENAME_INFORMATION, FileName) + (base.size() + 1) * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = folder;
  rename->FileNameLength = static_cast<ULONG>(base.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, base.data(), base.size() * sizeof(wchar_t));
  IO_STATUS_BLOCK io{};
  MarkForDeletion(file, false);
  if (const NTSTATUS status = ::NtSetInformationFile(file, &io, rename, static_cast<ULONG>(buffer.size()),
                                                     FileRenameInformation);
      status < 0) {
    throw Failure(kCannotCreateOutput, name_, Error{::RtlNtStatusToDosError(status)});
  }
  temporary_.clear();
  handle_ = -1;
  if (!::CloseHandle(file)) throw Failure(kCannotWriteOutput, name_, LastError());
  RemoveLeftovers(folder);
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
