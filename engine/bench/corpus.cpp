#include "corpus.h"

#include <random>
#include <vector>

#include "sjis_text.h"

namespace marbrook::bench {
namespace {

class Generator {
 public:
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
    const int words = 4 + static_cast<int>(random_() % 14);
    for (int i = 0; i < words; ++i) {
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

}  // namespace

void MakeCorpus(CorpusKind kind, std::uint64_t bytes, std::uint64_t seed,
                const std::function<void(std::string_view)>& write) {
  Generator generator(kind, seed);
  std::string piece;
  std::uint64_t written = 0;
  while (written < bytes) {
    piece.clear();
    while (piece.size() < 64 * 1024) {
      generator.Line(piece);
      piece += kind == CorpusKind::kOneLine ? " " : kind == CorpusKind::kUtf8 ? "\n" : "\r\n";
    }
    write(piece);
    written += piece.size();
  }
}

std::string MakeCorpus(CorpusKind kind, std::uint64_t bytes, std::uint64_t seed) {
  std::string text;
  MakeCorpus(kind, bytes, seed, [&](std::string_view piece) { text += piece; });
  return text;
}

}  // namespace marbrook::bench
