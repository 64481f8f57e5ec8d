// xdg-open stands in for the shell on Linux; the address is one argument, never parsed by a shell.
#include "platform/Shell.h"

#include <spawn.h>
#include <sys/wait.h>

// POSIX has the program declare environ itself; glibc's <unistd.h> also does, under _GNU_SOURCE.
// NOLINTNEXTLINE(readability-redundant-declaration)
extern char** environ;

namespace platform {

void ShellOpen(const std::string& address)
{
    char program[] = "xdg-open";
    std::string argument = address;
    char* arguments[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) == 0) waitpid(child, nullptr, 0);
}

}  // namespace platform
