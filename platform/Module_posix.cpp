// /proc/self/exe stands in for the module file name on Linux.
#include "platform/Module.h"

#include <unistd.h>

#include <vector>

namespace platform {

Utf8Path RunningModulePath()
{
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    return Utf8Path(length > 0 ? std::string(buffer.data(), static_cast<size_t>(length)) : std::string());
}

// The native build's texts are UTF-8 throughout.
AnsiText RunningModulePathInAnsiCodePage() { return AnsiText(RunningModulePath().Utf8()); }

}  // namespace platform
