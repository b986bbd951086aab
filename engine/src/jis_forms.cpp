#include "jis_forms.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "tables/jis0208.h"
#include "tables/jis0212.h"

namespace marbrook {
namespace {

// Where the converters part from the index: a character they write by the
// older JIS mapping (〜 for A1 C1, − for A1 DD), as ASCII, or not at all.
struct Form {
  char32_t code;
  std::uint32_t bytes;  // up to three, the first highest; 0 for none
};

// Also the characters of the tag block, U+E0000 to U+E007F, which both write
// as nothing.
constexpr bool IsTag(char32_t code) { return code >= 0xE0000 && code <= 0xE007F; }

constexpr Form kCp932Forms[] = {
    {0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00A5, 0x5C},   {0x00AC, 0x81CA},
    {0x2014, 0x815C}, {0x2016, 0x8161}, {0x203E, 0x7E},   {0x2212, 0x817C}, {0x301C, 0x8160},
};

constexpr Form kEucJpForms[] = {
    {0x00A2, 0xA1F1}, {0x00A3, 0xA1F2}, {0x00A5, 0x5C},   {0x00AC, 0xA2CC}, {0x2016, 0xA1C2},
    {0x203E, 0x7E},   {0x2212, 0xA1DD}, {0x301C, 0xA1C1}, {0xFF5E, 0x8FA2B7},
    // The index's forms that the converters do not take.
    {0x2225, 0},      {0xFF0D, 0},      {0xFFE0, 0},      {0xFFE1, 0},      {0xFFE2, 0},
};

// Index jis0208's rows: NEC's row 13, and from row 89 on NEC's selection of
// IBM's extensions, then IBM's (code page 932 only).
constexpr std::uint32_t kRow = 94;
constexpr std::size_t kNecRowFirst = 12 * kRow, kNecRowEnd = 13 * kRow;
constexpr std::size_t kNecSelectedFirst = 8272, kNecSelectedEnd = 8836;

void AppendBytes(std::uint32_t bytes, std::string& out) {
  for (int shift = 16; shift >= 0; shift -= 8) {
    if ((bytes >> shift) != 0) out += static_cast<char>(bytes >> shift & 0xFF);
  }
}

// The override for `code` in `forms`, if any.
const Form* Override(const Form* first, const Form* last, char32_t code) {
  for (; first != last; ++first) {
    if (first->code == code) return first;
  }
  return nullptr;
}

// The first pointer of index jis0208 below `end` at which `code` stands,
// outside [skip_first, skip_end); or -1.
long PointerOf(char32_t code, std::size_t end, std::size_t skip_first, std::size_t skip_end) {
  for (std::size_t p = 0; p < end; ++p) {
    if (p >= skip_first && p < skip_end) continue;
    if (tables::kJis0208[p] == code) return static_cast<long>(p);
  }
  return -1;
}

}  // namespace

bool AppendCp932Form(char32_t code, std::string& out) {
  if (IsTag(code)) return true;
  if (code > 0xFFFF) return false;  // the tables hold none
  if (const Form* form = Override(std::begin(kCp932Forms), std::end(kCp932Forms), code)) {
    AppendBytes(form->bytes, out);
    return true;
  }
  if (code >= 0xFF61 && code <= 0xFF9F) {
    out += static_cast<char>(0xA1 + (code - 0xFF61));
    return true;
  }
  // The user-defined area follows the index's pointers, as Windows has it.
  long pointer = code >= 0xE000 && code <= 0xE757 ? static_cast<long>(kNecSelectedEnd + (code - 0xE000))
                                                  : PointerOf(code, std::size(tables::kJis0208), kNecSelectedFirst,
                                                              kNecSelectedEnd);
  if (pointer < 0) return false;
  const auto lead = static_cast<std::uint32_t>(pointer / 188), trail = static_cast<std::uint32_t>(pointer % 188);
  AppendBytes((lead + (lead < 0x1F ? 0x81 : 0xC1)) << 8 | (trail + (trail < 0x3F ? 0x40 : 0x41)), out);
  return true;
}

bool AppendEucJpForm(char32_t code, std::string& out) {
  if (IsTag(code)) return true;
  if (code > 0xFFFF) return false;
  if (const Form* form = Override(std::begin(kEucJpForms), std::end(kEucJpForms), code)) {
    AppendBytes(form->bytes, out);
    return form->bytes != 0;
  }
  // C1 controls stand for themselves, but the two that begin a code.
  if (code >= 0x80 && code <= 0x9F && code != 0x8E && code != 0x8F) {
    out += static_cast<char>(code);
    return true;
  }
  if (code >= 0xFF61 && code <= 0xFF9F) {
    AppendBytes(0x8E00 | (0xA1 + (code - 0xFF61)), out);
    return true;
  }
  if (const long p = PointerOf(code, kNecSelectedFirst, kNecRowFirst, kNecRowEnd); p >= 0) {
    const auto pointer = static_cast<std::uint32_t>(p);
    AppendBytes((0xA1 + pointer / kRow) << 8 | (0xA1 + pointer % kRow), out);
    return true;
  }
  for (std::size_t p = 0; p < std::size(tables::kJis0212); ++p) {
    if (tables::kJis0212[p] == code) {
      const auto pointer = static_cast<std::uint32_t>(p);
      AppendBytes(0x8F0000 | (0xA1 + pointer / kRow) << 8 | (0xA1 + pointer % kRow), out);
      return true;
    }
  }
  return false;
}

}  // namespace marbrook
