// The running executable's own full path, as the operating system reports it.
#pragma once

#include <string>

#include "platform/TextEncoding.h"

namespace platform {

// UTF-8, the true name whatever the script.
Utf8Path RunningModulePath();

// The same path as the system's ANSI calls spell it (best fit, "?" where the code page has no
// letter): the form in which the run log has always recorded it.
AnsiText RunningModulePathInAnsiCodePage();

// The characters that separate folders in a path here, and the one the program appends.
#ifdef _WIN32
inline constexpr const char* kPathSeparators = "\\:";
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr const char* kPathSeparators = "/";
inline constexpr char kPathSeparator = '/';
#endif

}  // namespace platform
