#include "utf8.h"

namespace marbrook {

Utf8Sequence DecodeUtf8(std::string_view bytes) {
  const unsigned lead = static_cast<unsigned char>(bytes[0]);
  if (lead <= 0x7F) return {1, lead, false};
  // The well-formed sequences by their lead byte: how long they are, and
  // the range of their second byte that rules out overlong forms,
  // surrogates and code points above U+10FFFF.
  std::size_t length;
  unsigned low = 0x80, high = 0xBF;
  char32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
    code = lead & 0x07u;
  } else {
    return {0, 0, false};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (k == bytes.size()) return {0, 0, true};
    const unsigned b = static_cast<unsigned char>(bytes[k]);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return {0, 0, false};
    code = (code << 6) | (b & 0x3Fu);
  }
  return {length, code, false};
}

bool IsUtf8Window(std::string_view window) {
  while (!window.empty()) {
    if (static_cast<unsigned char>(window[0]) <= 0x7F) {
      window.remove_prefix(1);
      continue;
    }
    const Utf8Sequence sequence = DecodeUtf8(window);
    if (sequence.length == 0) return sequence.cut;
    window.remove_prefix(sequence.length);
  }
  return true;
}

Utf8Tally TallyUtf8(std::string_view window) {
  Utf8Tally tally;
  while (!window.empty()) {
    if (static_cast<unsigned char>(window[0]) <= 0x7F) {
      window.remove_prefix(1);
      continue;
    }
    const Utf8Sequence sequence = DecodeUtf8(window);
    if (sequence.cut) break;
    if (sequence.length == 0) {
      ++tally.bad;
      if (tally.bad > 4 + tally.well_formed / 4) {
        tally.dense = true;
        break;
      }
      // One U+FFFD to a decoder (the WHATWG Encoding Standard's, Unicode's
      // maximal subpart): the lead and the bytes after it that could go on
      // into a well-formed sequence.
      std::size_t fit = 1;
      while (fit < 3 && fit < window.size() && DecodeUtf8(window.substr(0, fit + 1)).cut) ++fit;
      window.remove_prefix(fit);
      continue;
    }
    ++tally.well_formed;
    window.remove_prefix(sequence.length);
  }
  return tally;
}

}  // namespace marbrook
