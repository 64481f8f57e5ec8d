// "Version.ini": its name, the key of the version text shown in the About dialog, and its default.
#pragma once

#include <string>

#include "platform/TextEncoding.h"

namespace settings {

inline constexpr const char* kVersionIniName = "Version.ini";
inline constexpr const char* kDefaultVersionText = "0.1";

// [Software] Version, trimmed; kDefaultVersionText when the file, section, key or value is missing.
// Reads the file once and creates nothing. Raises platform::FileError when the file exists but
// cannot be read.
std::string ReadVersionText(const platform::Utf8Path& versionIniPath);

}  // namespace settings
