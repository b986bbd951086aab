// Reading a file, which file a name leads to, and the directory search, on
// Windows, through the wide APIs only.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <utility>

#include "failure.h"
#include "handle.h"
#include "platform.h"
#include "run_record.h"

namespace marbrook {

Run::Run() : record_(std::make_unique<platform::RunRecord>()) {}
Run::~Run() = default;

}  // namespace marbrook

namespace marbrook::platform {
namespace {

Error LastError() { return static_cast<Error>(::GetLastError()); }

bool IdOf(HANDLE file, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return false;
  id = {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  return true;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

std::wstring SystemName(std::string_view name) {
  std::wstring wide = ToUtf16(name);
  if (wide.empty() || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) return wide;
  // Relative names count with the folder they are in.
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return wide;
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);
  }
  // A short path stays as it was given; the long form takes the full path
  // as the system would have made it.
  if (full.size() < MAX_PATH) return wide;
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool IsDeviceName(std::string_view name) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (name.size() >= 4 && separator(name[0]) && separator(name[1]) && name[2] == '.' && separator(name[3])) {
    return true;
  }
  const std::size_t last = name.find_last_of("\\/");
  std::string_view base = name.substr(last == std::string_view::npos ? 0 : last + 1);
  // A drive's letter and colon; in "aux:" the colon follows the device.
  if (last == std::string_view::npos && base.size() >= 2 && base[1] == ':') base.remove_prefix(2);
  base = base.substr(0, base.find_first_of(".:"));
  while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.remove_suffix(1);
  std::string upper(base);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  if (!upper.starts_with("COM") && !upper.starts_with("LPT")) return false;
  const std::string_view number = std::string_view(upper).substr(3);
  // One to nine, and the superscripts one to three, which Windows reserves too.
  return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\u00b9" || number == "\u00b2" ||
         number == "\u00b3";
}

FileKind KindOf(const std::string& name, RunRecord*) {
  if (IsDeviceName(name)) return FileKind::kDevice;
  const DWORD attributes = name.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(SystemName(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::kNone;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kFolder : FileKind::kFile;
}

int CompareNames(std::string_view a, std::string_view b) {
  const std::wstring wide_a = ToUtf16(a), wide_b = ToUtf16(b);
  // The system's own upper-case table, which NTFS compares names by: not a
  // language's rules.
  const int order = ::CompareStringOrdinal(wide_a.data(), static_cast<int>(wide_a.size()), wide_b.data(),
                                           static_cast<int>(wide_b.size()), TRUE);
  return order == 0 ? a.compare(b) : order - CSTR_EQUAL;
}

bool Identify(const std::string& name, FileId& id, RunRecord*) {
  if (name.empty()) return false;
  // No access asked: a file that another program holds is still identified;
  // directories need the backup flag to be opened at all.
  const Handle file(::CreateFileW(SystemName(name).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid() && IdOf(file.get(), id);
}

std::uint64_t SizeOf(const std::string& name, RunRecord*) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (name.empty() || !::GetFileAttributesExW(SystemName(name).c_str(), GetFileExInfoStandard, &data)) return 0;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

namespace {

// Others may go on reading and writing it; nobody may delete or rename it
// while it is read.
HANDLE OpenSource(const std::string& name) {
  return ::CreateFileW(SystemName(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

bool IsDirectory(const std::string& name) {
  const DWORD attributes = ::GetFileAttributesW(SystemName(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool CanReadSource(const std::string& name, bool& missing, std::string& reason, char* head, std::size_t* head_size,
                   RunRecord*) {
  missing = false;
  reason.clear();
  // A device is no file, and opening one may wait for it.
  if (IsDeviceName(name)) {
    missing = true;
    return false;
  }
  if (const Handle file(OpenSource(name)); file.valid()) {
    const std::size_t want = head != nullptr ? std::exchange(*head_size, 0) : 0;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.get(), &info)) return true;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      DWORD got = 0;
      // One read: a file on a disk gives all it has up to the size asked.
      if (want > 0 && ::ReadFile(file.get(), head, static_cast<DWORD>(std::min<std::size_t>(want, MAXDWORD)), &got,
                                 nullptr)) {
        *head_size = got;
      }
      return true;
    }
    missing = true;
    return false;
  }
  Error error = LastError();
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:  // quotes, for one: no file has such a name
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      missing = true;
      break;
    case ERROR_ACCESS_DENIED:
      // What a folder gives too, where "access denied" would mislead.
      if (IsDirectory(name)) {
        missing = true;
        error = 0;
      }
      break;
    default:
      break;  // a sharing or lock violation, say: the file is there
  }
  if (error != 0) reason = Reason(error);
  return false;
}

SourceFile::SourceFile(const std::string& name, RunRecord*) : name_(name) {
  if (name.empty()) {
    // A copy of the handle, closed as any other; the standard input stays.
    // A GUI program has one only where its starter gave it one.
    name_ = kStandardInput;
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    HANDLE own = nullptr;
    if (in == nullptr || in == INVALID_HANDLE_VALUE ||
        !::DuplicateHandle(::GetCurrentProcess(), in, ::GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      throw Failure(kCannotOpenInput, name_, Error{ERROR_INVALID_HANDLE});
    }
    IdOf(own, id_);
    handle_ = FromHandle(own);
    return;
  }
  if (IsDeviceName(name)) throw Failure(kCannotOpenInput, name, kNameOfADevice);
  Handle file(OpenSource(name));
  if (!file.valid()) throw Failure(kCannotOpenInput, name, LastError());
  const DWORD type = ::GetFileType(file.get());
  if (type == FILE_TYPE_DISK) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info)) throw Failure(kCannotOpenInput, name, LastError());
    // Opened without the backup flag, a directory fails above already.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      throw Failure(kCannotOpenInput, name, Error{ERROR_ACCESS_DENIED});
    }
    regular_ = true;
    size_ = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    id_ = {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  } else {
    // A pipe or a device: read to its end, never the same file as a page.
    IdOf(file.get(), id_);
  }
  handle_ = FromHandle(file.release());
}

SourceFile::~SourceFile() { ::CloseHandle(AsHandle(handle_)); }

namespace {

// A read that ends before the size the file had when it was opened: a
// failure where the file has shrunk since, cut while it was read, whose
// page would silently be a part of it.
void FailIfShrunk(HANDLE file, std::uint64_t size, const std::string& name) {
  LARGE_INTEGER now{};
  if (::GetFileSizeEx(file, &now) && static_cast<std::uint64_t>(now.QuadPart) < size) {
    throw Failure(kCannotReadInput, name, kShrankWhileRead);
  }
}

}  // namespace

std::size_t SourceFile::Read(char* buffer, std::size_t size) {
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
  DWORD got = 0;
  if (!::ReadFile(AsHandle(handle_), buffer, want, &got, nullptr)) {
    // A pipe whose writer has gone has simply ended.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    throw Failure(kCannotReadInput, name_, LastError());
  }
  return got;
}

std::size_t SourceFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED at{};
    const std::uint64_t where = offset + done;
    at.Offset = static_cast<DWORD>(where);
    at.OffsetHigh = static_cast<DWORD>(where >> 32);
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, std::size_t{1} << 30));
    DWORD got = 0;
    if (!::ReadFile(AsHandle(handle_), buffer + done, want, &got, &at) && ::GetLastError() != ERROR_HANDLE_EOF) {
      throw Failure(kCannotReadInput, name_, LastError());
    }
    if (got == 0) {
      if (where < size_) FailIfShrunk(AsHandle(handle_), size_, name_);
      break;
    }
    done += got;
  }
  return done;
}

std::size_t SourceFile::ReadOnceAt(std::uint64_t offset, char* buffer, std::size_t size) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
  DWORD got = 0;
  if (!::ReadFile(AsHandle(handle_), buffer, want, &got, &at) && ::GetLastError() != ERROR_HANDLE_EOF) {
    throw Failure(kCannotReadInput, name_, LastError());
  }
  if (got == 0 && want > 0 && offset < size_) FailIfShrunk(AsHandle(handle_), size_, name_);
  return got;
}

// The file was opened for reading in order (FILE_FLAG_SEQUENTIAL_SCAN).
void SourceFile::WillReadInOrder() {}

SpillFile::SpillFile() {
  std::wstring folder(MAX_PATH + 1, L'\0');
  folder.resize(::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()));
  folder_ = std::string(kTemporaryFile) + " (" + ToUtf8(folder) + ")";
  // A name of its own, for this process alone, deleted with its handle.
  static std::atomic<unsigned> made{0};
  const std::wstring name = folder + L"marbrook-address-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(++made) + L".tmp";
  const HANDLE file = ::CreateFileW(SystemName(ToUtf8(name)).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw Failure(kCannotWriteOutput, folder_, LastError());
  handle_ = FromHandle(file);
}

SpillFile::~SpillFile() {
  if (handle_ != -1) ::CloseHandle(AsHandle(handle_));
}

void SpillFile::WriteAt(std::uint64_t offset, const char* data, std::size_t size) {
  while (size > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
    DWORD put = 0;
    if (!::WriteFile(AsHandle(handle_), data, chunk, &put, &at)) throw Failure(kCannotWriteOutput, folder_, LastError());
    data += put;
    size -= put;
    offset += put;
  }
}

std::size_t SpillFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED at{};
    const std::uint64_t where = offset + done;
    at.Offset = static_cast<DWORD>(where);
    at.OffsetHigh = static_cast<DWORD>(where >> 32);
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, std::size_t{1} << 30));
    DWORD got = 0;
    if (!::ReadFile(AsHandle(handle_), buffer + done, want, &got, &at) && ::GetLastError() != ERROR_HANDLE_EOF) {
      throw Failure(kCannotReadInput, folder_, LastError());
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

std::size_t DirectoryPartLength(std::string_view name) {
  // UTF-8 inside the program: no byte of a multi-byte character is below
  // 0x80, so a byte "\" is always the character, never half of one.
  const std::size_t separator = name.find_last_of("\\/");
  if (separator != std::string_view::npos) return separator + 1;
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? 0 : colon + 1;
}

std::string ListedName(const std::string& name, std::size_t directory_length, RunRecord*) {
  // A name without wildcards is looked up, not matched against every entry
  // of its folder; a name with them would be a pattern, and names no file.
  if (name.empty() || name.find_first_of("*?<>\"", directory_length) != std::string::npos) return "";
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      ::FindFirstFileExW(SystemName(name).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return "";
  constexpr DWORD kNotListed = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
  std::string listed;
  do {
    if ((found.dwFileAttributes & kNotListed) == 0) {
      listed = ToUtf8(found.cFileName);
      break;
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return listed;
}

bool IsFolder(const std::string& name) { return !name.empty() && IsDirectory(name); }

}  // namespace marbrook::platform
