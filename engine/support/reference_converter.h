#pragma once

// A slow converter written straight from the character rules: the input is
// cut into lines, every line into characters with their codes (code page 932
// or Unicode, as the file's encoding is decided; EUC-JP and ISO-2022-JP when
// named), and every character is
// treated by the first class it belongs to. It shares no code with the
// engine, so tests, the fuzzer and benchmarks can hold the engine's output
// against it byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marbrook::reference {

// One character of a line: its bytes in the input and its code, read as a
// signed 16-bit number (negative for every double-byte character).
struct Character {
  std::string_view bytes;
  std::int16_t code;
};

// The characters of a line. A lead byte followed by a trail byte is one
// character; a lead byte followed by anything else, or by the line end,
// stands alone.
std::vector<Character> SplitCharacters(std::string_view line);

// The lines of `input` without their line ends, in every encoding: a line
// ends at CR LF, at CR or at LF, and a line end at the very end of the input
// begins no further line.
std::vector<std::string_view> SplitLines(std::string_view input);

// An address as its link's text, or as its href's value: each "&" that
// begins a character reference of HTML's there (a name of its table with its
// ";", an older name without, "#" and digits) as "&amp;", so that a browser
// shows and follows the address.
std::string LinkText(std::string_view address, bool in_attribute = false);

// One converted line, followed by "<br>" (no line end).
std::string ConvertLine(std::string_view line);

// UTF-8: a character is a well-formed sequence and its code point, or a
// byte that begins none, alone with the code -1.
struct Utf8Character {
  std::string_view bytes;
  std::int32_t code;
};
std::vector<Utf8Character> SplitUtf8Characters(std::string_view line);

std::string ConvertUtf8Line(std::string_view line);

// Whether `input` is read as UTF-8: it begins with the byte-order mark, or
// the 64 KiB from its first byte above 0x7F on (fewer where it ends sooner)
// are well-formed UTF-8 but for a sequence cut short by their end.
bool IsUtf8(std::string_view input);

// EUC-JP: a character is an ASCII byte (code: the byte), a two-byte
// character (0xA1-0xFE twice), a half-width katakana (0x8E, then 0xA1-0xDF;
// code: that second byte, as in CP932), a three-byte character (0x8F, then
// 0xA1-0xFE twice) or, alone, a byte that begins none of these. Every
// character but ASCII and the katakana has the code -1. Its lines are cut
// as every encoding's (SplitLines).
struct EucJpCharacter {
  std::string_view bytes;
  std::int32_t code;
};
std::vector<EucJpCharacter> SplitEucJpCharacters(std::string_view line);

std::string ConvertEucJpLine(std::string_view line);

// ISO-2022-JP's character sets. A designation (ESC ( B, ESC ( J, ESC $ @,
// ESC $ B, ESC ( I, ESC $ ( D) chooses the set of the bytes after it, SO
// shifts to the half-width katakana and SI back; the text begins in ASCII.
enum class Iso2022JpSet : std::uint8_t { kAscii, kJisRoman, kJis1978, kJis1983, kJisX0212, kHalfKana, kNone, kLost };

// A character of ISO-2022-JP text and the set it is in. In ASCII and
// JIS-Roman a byte is a character with its value as code; in JIS X 0208
// two bytes 0x21-0x7E are one character with the code -1; in JIS X 0212
// such a pair that index-jis0212 of the WHATWG Encoding Standard has is one
// character with its code point as code; a half-width katakana is one byte
// 0x21-0x5F with the code of its CP932 byte (0xA1-0xDF). A byte that the
// half-width katakana or JIS X 0212 lack (either byte of a pair that JIS X
// 0212 lacks) is a byte alone in the set kLost with the code -1: written in
// ASCII, where it stands for itself. Anything else (an ESC that begins no
// designation, a byte above 0x7F, a byte that JIS X 0208 or ASCII have no
// character for) is a byte alone in the set kNone with the code -1: copied
// as it is.
// `segment` counts the designations and shifts before the character: an
// address is found only among characters of one set and one segment.
struct Iso2022JpCharacter {
  std::string_view bytes;
  std::int32_t code;
  Iso2022JpSet set;
  std::uint32_t segment = 0;
};

// The lines of ISO-2022-JP text, cut at CR LF, CR or LF, each as its
// characters. Designations and shifts are no characters; the set in force
// at a line's end goes on into the next line.
std::vector<std::vector<Iso2022JpCharacter>> SplitIso2022JpLines(std::string_view input);

// One converted line, followed by "<br>". The page line begins in ASCII;
// the designation of a set is written before a character in a set other
// than the one the page is in, the half-width katakana become full-width
// characters of ESC $ B, a character of JIS X 0212 becomes its reference
// "&#N;" in ASCII (no browser knows ESC $ ( D), entities and links (an
// address found in JIS-Roman included) are written in ASCII, and a line
// that left ASCII goes back with ESC ( B before its "<br>". Bytes of kNone
// are copied as they are and change no set, those of kLost in ASCII, but
// "<", ">" and "&" of either (a pair's first byte alone), which are written
// as entities in ASCII; after an ESC copied so, the page designates its set
// again before what follows. A designation of the input is no text: it is
// written again only where the page's text needs it.
std::string ConvertIso2022JpLine(const std::vector<Iso2022JpCharacter>& line);

enum class PageEncoding : std::uint8_t { kCp932, kUtf8, kEucJp, kIso2022Jp };

// The whole document for `input`, in `encoding`; `title` is bytes of that
// encoding, written as text: "<", ">" and "&" as "&lt;", "&gt;" and "&amp;",
// a control character (below 0x20, and 0x7F) as its "&#N;". A UTF-8 page begins with the byte-order mark;
// an EUC-JP or ISO-2022-JP page declares its encoding on its head line.
std::string ConvertDocument(std::string_view input, std::string_view title, PageEncoding encoding);

// The encoding decided for `input`: UTF-8 by its mark; ISO-2022-JP where
// its first byte that is ESC or above 0x7F is an ESC and the 64 KiB from
// there hold no byte above 0x7F, only designations after an ESC (the last
// may be cut short by their end) and one of a two-byte set at least; UTF-8
// by its window; else EUC-JP where the window from its first byte above 0x7F holds whole EUC-JP
// characters only and, where every byte of its pairs could be a Shift_JIS
// half-width katakana, no pair of rows 2, 3 or 6 to 15 and at least half of
// them kana or punctuation (rows 1, 4, 5); else CP932.
PageEncoding Decide(std::string_view input);

// The whole document for `input`, in the encoding decided for it.
std::string ConvertDocument(std::string_view input, std::string_view title);

}  // namespace marbrook::reference
