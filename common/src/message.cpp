#include "common/message.h"

#include <cstddef>
#include <cstdint>

namespace marbrook {
namespace {

// The length of the UTF-8 character that begins `text`, 0 where its first
// byte begins none: a stray continuation byte, a cut or overlong sequence,
// a surrogate, a code point past U+10FFFF.
std::size_t CharacterLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // a surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// Whether the character of `length` bytes at the start of `text` prints:
// not a control character of C0, DEL or C1 (U+0080 to U+009F, C2 80 to
// C2 9F), which a terminal takes as a command.
bool Prints(std::string_view text, std::size_t length) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  if (length == 1) return lead >= 0x20 && lead != 0x7F;
  return !(length == 2 && lead == 0xC2 && static_cast<std::uint8_t>(text[1]) < 0xA0);
}

// One byte as $'...' writes it.
void AppendEscaped(std::string& out, std::uint8_t b) {
  static constexpr char kLetters[] = "abtnvfr";  // \a (7) to \r (13)
  out += '\\';
  if (b >= 7 && b <= 13) {
    out += kLetters[b - 7];
    return;
  }
  out += static_cast<char>('0' + (b >> 6));
  out += static_cast<char>('0' + ((b >> 3) & 7));
  out += static_cast<char>('0' + (b & 7));
}

}  // namespace

std::string QuotedName(std::string_view name) {
  bool plain = true;
  for (std::size_t i = 0; plain && i < name.size();) {
    const std::size_t length = CharacterLength(name.substr(i));
    plain = length > 0 && Prints(name.substr(i), length);
    i += length;
  }
  if (plain) return std::string(name);

  std::string out = "'";
  bool escaping = false;  // within $'...', the quotes of the printing part closed
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = CharacterLength(name.substr(i));
    const bool prints = length > 0 && Prints(name.substr(i), length);
    if (!prints) {
      out += escaping ? "" : "'$'";
      escaping = true;
      // A control character is one byte, or two of C1; a byte that makes
      // no character goes alone.
      for (std::size_t k = 0; k < (length == 0 ? 1 : length); ++k) {
        AppendEscaped(out, static_cast<std::uint8_t>(name[i + k]));
      }
      i += length == 0 ? 1 : length;
      continue;
    }
    if (escaping) out += "''";
    escaping = false;
    if (name[i] == '\'') {
      out += "'\\''";
    } else {
      out.append(name.substr(i, length));
    }
    i += length;
  }
  out += '\'';
  return out;
}

std::string Message(std::string_view name, std::string_view text, std::string_view reason) {
  std::string message;
  if (!name.empty()) message = QuotedName(name) + ": ";
  if (!reason.empty() && text.ends_with('.')) text.remove_suffix(1);
  message += text;
  if (!reason.empty()) message.append(text.empty() ? "" : ": ").append(reason);
  return message;
}

}  // namespace marbrook
