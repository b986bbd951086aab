// Writes the reference converter's page for a file in a named encoding, so
// that a browser can be shown the pages the engine will be held against.
//   reference_page shift_jis|utf-8|euc-jp|iso-2022-jp INPUT OUTPUT

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

#include "reference_converter.h"

int main(int argc, char** argv) {
  using marbrook::reference::PageEncoding;
  const std::map<std::string, PageEncoding> names = {{"shift_jis", PageEncoding::kCp932},
                                                     {"utf-8", PageEncoding::kUtf8},
                                                     {"euc-jp", PageEncoding::kEucJp},
                                                     {"iso-2022-jp", PageEncoding::kIso2022Jp}};
  const auto encoding = argc == 4 ? names.find(argv[1]) : names.end();
  if (encoding == names.end()) {
    std::cerr << "usage: reference_page shift_jis|utf-8|euc-jp|iso-2022-jp INPUT OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream out(argv[3], std::ios::binary);
  out << marbrook::reference::ConvertDocument(text, argv[3], encoding->second);
  out.close();
  if (!in || !out) {
    std::cerr << "reference_page: cannot read " << argv[2] << " or write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
