// "Data.ini", the file that makes a copy one edition: its name, where its identifier stands, how it
// is stored and how it reads back. The start, the development cycle and EditionTool all go through
// here. Each call makes its own TIniFile32 and drops it, so every read sees the file afresh.
#pragma once

#include <cstdint>
#include <string>

#include "platform/TextEncoding.h"

namespace settings {

inline constexpr const char* kDataIniName = "Data.ini";

// What a missing or unusable identifier reads as: the default edition.
inline constexpr int32_t kDefaultEditionId = 0;

// [Software] Id decoded from its first eight characters; kDefaultEditionId when the file, section,
// key or value is missing, when it does not decode, or when it decodes to 0. Raises
// platform::FileError when the file exists but cannot be read.
int32_t ReadEditionId(const platform::Utf8Path& dataIniPath);

// Writes the identifier into [Software] Id, followed by the noise digits, keeping the file's other
// lines; creates the file when missing. The default edition is stored so that it reads back as
// itself. Raises platform::FileError.
void WriteEditionId(const platform::Utf8Path& dataIniPath, int32_t identifier, uint32_t noise);

// False for identifiers whose stored text the program would read back as another number.
bool StoresFaithfully(int32_t identifier);

}  // namespace settings
