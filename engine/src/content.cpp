// Whether a file is plainly not text: what a user sends by mistake (a
// photo beside its notes, an archive, a program) must not become a page of
// its bytes.
#include <algorithm>
#include <array>
#include <cstdint>

#include "marbrook/engine.h"

namespace marbrook {
namespace {

using Kind = Content::Kind;

// Bytes at an offset; a second part, where there is one, at its own.
struct Part {
  std::string_view bytes;
  std::size_t offset = 0;
};

struct Signature {
  Kind kind;
  std::string_view format;
  Part first;
  Part second;
};

using namespace std::string_view_literals;

// The formats a user is likely to hold beside text files. A signature that
// text could begin with by chance would refuse that text, so each must hold
// a byte that no text has, or be long (checked below).
constexpr Signature kSignatures[] = {
    {Kind::kImage, "PNG", {"\x89PNG\r\n\x1A\n"sv}, {}},
    {Kind::kImage, "JPEG", {"\xFF\xD8\xFF"sv}, {}},
    {Kind::kImage, "GIF", {"GIF87a"sv}, {}},
    {Kind::kImage, "GIF", {"GIF89a"sv}, {}},
    {Kind::kImage, "TIFF", {"II*\0"sv}, {}},
    {Kind::kImage, "TIFF", {"MM\0*"sv}, {}},
    {Kind::kImage, "BMP", {"BM"sv}, {"\0\0\0\0"sv, 6}},
    {Kind::kImage, "WebP", {"RIFF"sv}, {"WEBP"sv, 8}},
    {Kind::kImage, "ICO", {"\0\0\1\0"sv}, {}},
    {Kind::kArchive, "ZIP", {"PK\3\4"sv}, {}},
    {Kind::kArchive, "ZIP", {"PK\5\6"sv}, {}},
    {Kind::kArchive, "ZIP", {"PK\7\x08"sv}, {}},
    {Kind::kArchive, "gzip", {"\x1F\x8B"sv}, {}},
    {Kind::kArchive, "bzip2", {"BZh"sv}, {"1AY&SY"sv, 4}},
    {Kind::kArchive, "xz", {"\xFD" "7zXZ\0"sv}, {}},
    {Kind::kArchive, "7z", {"7z\xBC\xAF\x27\x1C"sv}, {}},
    {Kind::kArchive, "RAR", {"Rar!\x1A\x07"sv}, {}},
    {Kind::kArchive, "CAB", {"MSCF\0\0\0\0"sv}, {}},
    {Kind::kExecutable, "ELF", {"\x7F" "ELF"sv}, {}},
};

// A byte that no text holds: a control character other than those that lay
// text out (tab, line ends, form feed), shift or escape (ISO-2022-JP), or end
// an old file (SUB); DEL; 0xFF, which no encoding read here has.
constexpr bool NoTextHas(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b < 0x20) {
    return b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x0E && b != 0x0F && b != 0x1A && b != 0x1B;
  }
  return b == 0x7F || b == 0xFF;
}

constexpr bool NoTextBeginsSo(const Signature& s) {
  const std::size_t length = s.first.bytes.size() + s.second.bytes.size();
  return length >= 6 || std::any_of(s.first.bytes.begin(), s.first.bytes.end(), NoTextHas) ||
         std::any_of(s.second.bytes.begin(), s.second.bytes.end(), NoTextHas);
}

static_assert(std::all_of(std::begin(kSignatures), std::end(kSignatures), NoTextBeginsSo),
              "a signature that a text could begin with");

bool Holds(std::string_view head, const Part& part) {
  return part.bytes.empty() ||
         (head.size() >= part.offset + part.bytes.size() && head.substr(part.offset, part.bytes.size()) == part.bytes);
}

std::uint32_t Little32(std::string_view bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// A Windows program: "MZ", which text may begin with, and where its header
// says, "PE\0\0".
bool IsPortableExecutable(std::string_view head) {
  constexpr std::size_t kHeaderAt = 0x3C;
  if (!head.starts_with("MZ") || head.size() < kHeaderAt + 4) return false;
  const std::uint32_t at = Little32(head.substr(kHeaderAt, 4));
  return at <= head.size() - 4 && head.substr(at, 4) == "PE\0\0"sv;
}

}  // namespace

Content ContentOf(std::string_view head) {
  head = head.substr(0, kContentHead);
  for (const Signature& s : kSignatures) {
    if (Holds(head, s.first) && Holds(head, s.second)) return {s.kind, s.format};
  }
  if (IsPortableExecutable(head)) return {Kind::kExecutable, "PE"};
  // UTF-16 text is half NULs.
  if (head.starts_with("\xFF\xFE"sv) || head.starts_with("\xFE\xFF"sv)) return {};
  if (head.find('\0') != std::string_view::npos) return {Kind::kNulBytes, {}};
  return {};
}

}  // namespace marbrook
