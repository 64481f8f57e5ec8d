// The operations of platform::File that are the same on every system.
#include "platform/File.h"

namespace platform {

std::string File::ReadAll() const { return ReadAt(0, static_cast<size_t>(Size())); }

}  // namespace platform
