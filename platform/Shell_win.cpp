// One ShellExecuteA call with the default verb.
#include "platform/Shell.h"

#include <windows.h>
#include <shellapi.h>

namespace platform {

void ShellOpen(const std::string& address)
{
    ShellExecuteA(nullptr, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace platform
