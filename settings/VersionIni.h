// "Version.ini": its name, where the version text shown in the About dialog stands, its default,
// and the one-shot read of a settings text.
#pragma once

#include <string>

#include "platform/TextEncoding.h"

namespace settings {

inline constexpr const char* kVersionIniName = "Version.ini";
inline constexpr const char* kVersionIniSection = "Software";
inline constexpr const char* kVersionIniKey = "Version";
inline constexpr const char* kDefaultVersionText = "0.1";

// The text at section/key, trimmed; the default when the file, section, key or value is missing.
// Makes its own TIniFile32, reads the file once and creates nothing. Raises platform::FileError
// when the file exists but cannot be read.
std::string ReadIniString(const platform::Utf8Path& path, const std::string& section, const std::string& key,
                          const std::string& defaultValue);

}  // namespace settings
