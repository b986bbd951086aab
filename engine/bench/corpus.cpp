/*
 * Builds benchmark text from a seeded random stream, one line at a time, and hands it over in
 * pieces of at least 64 KiB. The text is first made in CP932, or in UTF-8 for that kind; the
 * EUC-JP kind then passes through one converter, and ISO-2022-JP through that one and a second.
 * Pieces end between lines, so no character is split and each piece converts on its own. The
 * generator lives through the whole run, so the text depends on the order of its random draws.
 */
#include "corpus.h"

#include <random>
#include <stdexcept>
#include <vector>

#include "sjis_text.h"

namespace marbrook::bench {
namespace {

class Generator {
 public:
  // The word lists are filled in the body, after utf8_ is set, because Words reads it to pick
  // their encoding.
  Generator(CorpusKind kind, std::uint64_t seed) : kind_(kind), utf8_(kind == CorpusKind::kUtf8), random_(seed) {
    japanese_ = Words({"日本語", "の", "文書", "を", "変換", "します", "ファイル", "は", "テキスト", "です", "が",
                       "東京", "会議", "資料", "確認", "お願いします", "。", "、", "ドキュメント", "表示",
                       "データ", "ソフト", "能力", "予定", "表", "ページ", "作成", "「", "」", "ホームページ"});
    english_ = Words({"the", "page", "of", "text", "is", "converted", "into", "HTML", "and", "a", "file",
                      "with", "links", "for", "each", "line", "see", "note", "(1)", "items,", "done."});
    addresses_ = Words({"http://www.example.co.jp/index.html", "http://example.com/search?q=marbrook&lang=ja",
                        "ftp://ftp.example.jp/pub/docs/README", "mailto:info@example.jp",
                        "news:fj.comp.lang.c", "file://server/share/memo.txt",
                        "http://example.org/a/b/c?id=12345&page=2."});
  }

  // One line of text, without its line end.
  void Line(std::string& out) {
    // 4 to 17 items a line.
    const int words = 4 + static_cast<int>(random_() % 14);
    for (int i = 0; i < words; ++i) {
      // Shares out of 1000: 28 addresses, 47 markup characters, 25 runs of half-width kana, 680
      // Japanese words and 220 English ones. The ASCII kind skips both Japanese branches, so its
      // rolls from 75 up all give English. An added or reordered draw changes all text after it.
      const unsigned roll = static_cast<unsigned>(random_() % 1000);
      if (roll < 28) {
        out += addresses_[random_() % addresses_.size()];
        out += ' ';
      } else if (roll < 75) {
        out += "<>&"[random_() % 3];
      } else if (roll < 100 && kind_ != CorpusKind::kAscii) {
        for (int k = 1 + static_cast<int>(random_() % 4); k > 0; --k) {
          const auto kana = static_cast<unsigned>(0xA1 + random_() % 63);  // half-width kana
          if (utf8_) {
            // U+FF61 to U+FF9F
            const unsigned code = 0xFF61 + (kana - 0xA1);
            // Three-byte UTF-8, the shifts binding tighter than the OR: kana 0xB1 gives code
            // 0xFF71, written EF BD B1.
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
          } else {
            out += static_cast<char>(kana);
          }
        }
      } else if (kind_ != CorpusKind::kAscii && roll < 780) {
        out += japanese_[random_() % japanese_.size()];
      } else {
        out += english_[random_() % english_.size()];
        out += ' ';
      }
    }
  }

 private:
  std::vector<std::string> Words(std::initializer_list<const char*> utf8) const {
    std::vector<std::string> words;
    for (const char* w : utf8) words.push_back(utf8_ ? std::string(w) : support::Sjis(w));
    return words;
  }

  CorpusKind kind_;
  bool utf8_;
  std::mt19937_64 random_;
  std::vector<std::string> japanese_, english_, addresses_;
};

// CP932 text of JIS X 0208 characters, half-width katakana and ASCII in
// EUC-JP, CR LF as LF. Shift_JIS is an arithmetic folding of the JIS rows,
// unfolded here; the corpus has no character beyond JIS X 0208.
void AppendEucJp(std::string_view cp932, std::string& out) {
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    const auto b = static_cast<unsigned char>(cp932[i]);
    // Only a CR right before LF is dropped; the LF is copied on the next turn.
    if (b == '\r' && i + 1 < cp932.size() && cp932[i + 1] == '\n') continue;
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else if (b >= 0xA1 && b <= 0xDF) {
      // EUC-JP keeps the kana byte and puts 0x8E before it.
      out += '\x8E';
      out += static_cast<char>(b);
    } else {
      if (b > 0xEF || i + 1 == cp932.size()) throw std::logic_error("corpus character beyond JIS X 0208");
      const auto trail = static_cast<unsigned char>(cp932[++i]);
      // Each lead byte covers two rows, and the trail byte tells which. 0x93 0xFA: row (0x93 -
      // 0x70) * 2 = 0x46, cell 0xFA - 0x7E = 0x7C, written C6 FC. The leads from 0xE0 subtract
      // 0xB0 instead, closing the gap that the half-width kana leave.
      unsigned row = (b - (b < 0xA0 ? 0x70u : 0xB0u)) << 1;
      unsigned cell;
      // A trail below 0x9F means the odd row, one less: 0x96 0x7B gives row 0x4C - 1 = 0x4B and
      // cell 0x5C, written CB DC. Trails skip 0x7F, so those above it subtract one more.
      if (trail < 0x9F) {
        --row;
        cell = trail - (trail > 0x7F ? 0x20u : 0x1Fu);
      } else {
        cell = trail - 0x7Eu;
      }
      out += static_cast<char>(row | 0x80);
      out += static_cast<char>(cell | 0x80);
    }
  }
}

// EUC-JP text in ISO-2022-JP as mail writes it: each run of two-byte
// characters after ESC $ B, of half-width katakana after ESC ( I, and ASCII
// again before every line end.
void AppendIso2022Jp(std::string_view euc, std::string& out) {
  enum class Set { kAscii, kJis, kKana } set = Set::kAscii;
  // Writes the escape only when the set changes, so neighbours of one set share it: C6 FC CB DC
  // becomes ESC $ B 46 7C 4B 5C.
  const auto designate = [&](Set wanted, const char* escape) {
    if (set != wanted) out += escape;
    set = wanted;
  };
  for (std::size_t i = 0; i < euc.size(); ++i) {
    const auto b = static_cast<unsigned char>(euc[i]);
    if (b < 0x80) {
      designate(Set::kAscii, "\x1B(B");
      out += static_cast<char>(b);
    } else if (b == 0x8E) {
      designate(Set::kKana, "\x1B(I");
      // The second byte is taken without a length check: the input must hold whole characters, as
      // AppendEucJp writes them.
      out += static_cast<char>(euc[++i] & 0x7F);
    } else {
      designate(Set::kJis, "\x1B$B");
      out += static_cast<char>(b & 0x7F);
      out += static_cast<char>(euc[++i] & 0x7F);
    }
  }
  // Adds nothing after a line end, which is already in ASCII; text that stops in another set is
  // brought back here.
  designate(Set::kAscii, "\x1B(B");
}

}  // namespace

void MakeCorpus(CorpusKind kind, std::uint64_t bytes, std::uint64_t seed,
                const std::function<void(std::string_view)>& write) {
  Generator generator(kind, seed);
  std::string piece, converted, euc;
  std::uint64_t written = 0;
  while (written < bytes) {
    piece.clear();
    while (piece.size() < 64 * 1024) {
      generator.Line(piece);
      piece += kind == CorpusKind::kOneLine ? " " : kind == CorpusKind::kUtf8 ? "\n" : "\r\n";
    }
    // Counts the bytes before conversion, so the EUC-JP and ISO-2022-JP kinds stop after the same
    // text as the mixed kind. The last piece may pass the size asked for, and a size of 0 writes
    // nothing.
    written += piece.size();
    if (kind == CorpusKind::kEucJp) {
      converted.clear();
      AppendEucJp(piece, converted);
      write(converted);
    } else if (kind == CorpusKind::kIso2022Jp) {
      euc.clear();
      converted.clear();
      AppendEucJp(piece, euc);
      AppendIso2022Jp(euc, converted);
      write(converted);
    } else {
      // The view points into a buffer that the next round clears, so the callback must use or copy
      // it before returning.
      write(piece);
    }
  }
}

std::string MakeCorpus(CorpusKind kind, std::uint64_t bytes, std::uint64_t seed) {
  std::string text;
  MakeCorpus(kind, bytes, seed, [&](std::string_view piece) { text += piece; });
  return text;
}

}  // namespace marbrook::bench
