// The shell's default action on an address: a web address opens in the user's default browser.
#pragma once

#include <string>

namespace platform {

// Hands the address over unchanged; whether the shell could open it is not looked at.
void ShellOpen(const std::string& address);

}  // namespace platform
