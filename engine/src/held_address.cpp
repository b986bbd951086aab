#include "held_address.h"

#include <algorithm>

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

void HeldAddress::Append(std::string_view bytes) {
  const std::size_t room = std::min(bytes.size(), kInMemory - memory_.size());
  memory_.append(bytes.substr(0, room));
  bytes.remove_prefix(room);
  if (bytes.empty()) return;
  if (!spill_) spill_ = std::make_unique<platform::SpillFile>();
  spill_->WriteAt(spilled_, bytes.data(), bytes.size());
  spilled_ += bytes.size();
}

}  // namespace marbrook
