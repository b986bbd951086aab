#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace marbrook::bench {

enum class CorpusKind {
  kMixed,    // half Japanese, addresses, half-width kana, "<", ">", "&", CR LF
  kAscii,    // English prose with the same addresses and specials
  kOneLine,  // the mixed text with no CR at all: one single line
  kUtf8,     // the mixed text in UTF-8, lines ending in LF as on Linux
  kEucJp,    // the mixed text in EUC-JP, half-width kana as 0x8E xx, LF
  kIso2022Jp,  // the mixed text as Japanese mail is: 7-bit, ESC $ B runs,
               // half-width kana as ESC ( I runs, back to ASCII before each LF
};

// Calls `write` with successive pieces of about `bytes` bytes of corpus text
// in CP932 (UTF-8 for kUtf8). kEucJp and kIso2022Jp give the text of the
// CP932 mixed corpus of that size, converted, so that their speed compares
// with its own: about as many bytes in EUC-JP, 28% more in ISO-2022-JP. The
// same kind, size and seed always give the same text.
void MakeCorpus(CorpusKind kind, std::uint64_t bytes, std::uint64_t seed,
                const std::function<void(std::string_view)>& write);

std::string MakeCorpus(CorpusKind kind, std::uint64_t bytes, std::uint64_t seed = 1);

}  // namespace marbrook::bench
