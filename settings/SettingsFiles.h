// One-shot reads and writes of a settings file: each makes its own TIniFile32 and drops it. Which
// file, section and key each setting lives at is the unit of that file's (DataIni, VersionIni).
#pragma once

#include <cstdint>
#include <string>

namespace settings {

// The identifier stored at section/key (EditionIdCode's stored text); the default when the file,
// section, key or value is missing, when it does not decode, or when it decodes to 0.
int32_t ReadEditionId(const std::string& path, const std::string& section, const std::string& key, int32_t defaultValue);

// Stores the identifier encoded, followed by fresh noise digits; creates the file when missing.
void WriteEditionId(const std::string& path, const std::string& section, const std::string& key, int32_t identifier);
// The same with the given noise digits in place of random ones.
void WriteEditionId(const std::string& path, const std::string& section, const std::string& key, int32_t identifier,
                    uint32_t noise);

std::string ReadIniString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& defaultValue);

}  // namespace settings
