#include "held_address.h"

#include <algorithm>
#include <new>

#include "platform.h"

namespace marbrook {

HeldAddress::HeldAddress() = default;
HeldAddress::~HeldAddress() = default;

std::size_t HeldAddress::ReadSpilled(std::uint64_t offset, char* buffer, std::size_t size) {
  return spill_->ReadAt(offset, buffer, size);
}

void HeldAddress::Clear() {
  memory_.clear();
  spill_.reset();
  spilled_ = 0;
}

#ifdef __EMSCRIPTEN__
// The engine in a browser has no files: what it gathers of an address stays
// in memory, as the page it makes does.
namespace platform {
SpillFile::SpillFile() { throw std::bad_alloc(); }
SpillFile::~SpillFile() = default;
void SpillFile::WriteAt(std::uint64_t, const char*, std::size_t) {}
std::size_t SpillFile::ReadAt(std::uint64_t, char*, std::size_t) { return 0; }
}  // namespace platform

void HeldAddress::Append(std::string_view bytes) { memory_.append(bytes); }
#else
void HeldAddress::Append(std::string_view bytes) {
  const std::size_t room = std::min(bytes.size(), kInMemory - memory_.size());
  memory_.append(bytes.substr(0, room));
  bytes.remove_prefix(room);
  if (bytes.empty()) return;
  if (!spill_) spill_ = std::make_unique<platform::SpillFile>();
  spill_->WriteAt(spilled_, bytes.data(), bytes.size());
  spilled_ += bytes.size();
}
#endif

}  // namespace marbrook
