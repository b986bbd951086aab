#include "marbrook/engine.h"
#include "platform.h"

namespace marbrook {

bool FileExists(const std::string& name) {
  try {
    const platform::SourceFile file(name);
    return true;
  } catch (...) {
    return false;
  }
}

std::string HtmlFileName(std::string_view name) {
  const std::size_t dot = name.find('.');
  std::string result(name.substr(0, dot));
  result += ".html";
  return result;
}

std::string LongFileName(const std::string& name) {
  const std::size_t head = platform::DirectoryPartLength(name);
  return name.substr(0, head) + platform::ListedName(name, head);
}

bool SameFile(const std::string& a, const std::string& b) {
  platform::FileId ia, ib;
  return platform::Identify(a, ia) && platform::Identify(b, ib) && ia == ib;
}

bool IdentifyFile(const std::string& name, FileKey& key) {
  platform::FileId id;
  if (!platform::Identify(name, id)) return false;
  key = {id.volume, id.file};
  return true;
}

bool IsDeviceName(const std::string& name) { return platform::IsDeviceName(name); }

}  // namespace marbrook
