// The running executable's own full path, as the operating system reports it.
#pragma once

#include <string>

namespace platform {

std::string RunningModulePath();

// The characters that separate folders in a path here, and the one the program appends.
#ifdef _WIN32
inline constexpr const char* kPathSeparators = "\\:";
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr const char* kPathSeparators = "/";
inline constexpr char kPathSeparator = '/';
#endif

}  // namespace platform
