// convert_text FILE RUNS [--to utf-8] [--portable]
// Times ConvertText on FILE's bytes, in memory, RUNS times after one run
// that is not timed, and prints the median in milliseconds: the yardstick of
// the WebAssembly module's convert() (web/bench/convert.mjs), which takes
// the same steps.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "marbrook/engine.h"
#include "scan/scan.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: convert_text FILE RUNS [--to utf-8] [--portable]\n");
    return 2;
  }
  bool utf8_page = false;
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--to") {
      utf8_page = true;
      ++i;
    } else if (arg == "--portable") {
      marbrook::scan::UsePath(marbrook::scan::Path::kPortable);
    }
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const int runs = std::atoi(argv[2]);
  std::vector<double> ms;
  std::size_t page_size = 0;
  for (int run = 0; run <= runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const std::string page = marbrook::ConvertText(text, "bench", std::nullopt, utf8_page);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    page_size = page.size();
    if (run > 0) ms.push_back(took.count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%.1f %zu\n", ms[ms.size() / 2], page_size);
  return 0;
}
