// "Data.ini", the file that makes a copy one edition: its name, where its identifier stands, and the
// one-shot reads and writes of an identifier in its stored form. The start, the development cycle
// and EditionTool all go through here. Each call makes its own TIniFile32 and drops it, so every
// read sees the file afresh.
#pragma once

#include <cstdint>
#include <string>

#include "platform/TextEncoding.h"

namespace settings {

inline constexpr const char* kDataIniName = "Data.ini";
inline constexpr const char* kDataIniSection = "Software";
inline constexpr const char* kDataIniKey = "Id";

// What a missing or unusable identifier reads as: the default edition.
inline constexpr int32_t kDefaultEditionId = 0;

// The identifier at section/key, decoded from the first eight characters of its stored text; the
// default when the file, section, key or value is missing, when it does not decode, or when it
// decodes to 0. Raises platform::FileError when the file exists but cannot be read.
int32_t ReadEditionId(const platform::Utf8Path& path, const std::string& section, const std::string& key, int32_t defaultValue);

// Writes the identifier at section/key, encoded and followed by fresh noise digits (RandomNoise),
// keeping the file's other lines; creates the file when missing. The default edition is stored so
// that it reads back as itself. Raises platform::FileError.
void WriteEditionId(const platform::Utf8Path& path, const std::string& section, const std::string& key, int32_t identifier);
// The same with the given noise digits: EditionTool's files follow from their commit.
void WriteEditionId(const platform::Utf8Path& path, const std::string& section, const std::string& key, int32_t identifier,
                    uint32_t noise);

// False for identifiers whose stored text the program would read back as another number.
bool StoresFaithfully(int32_t identifier);

}  // namespace settings
