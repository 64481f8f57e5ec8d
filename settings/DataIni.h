// "Data.ini", the file that makes a copy one edition: its name, where its identifier stands, how it
// is stored and how it reads back. The start, the development cycle and EditionTool all go through here.
#pragma once

#include <cstdint>
#include <string>

namespace settings {

inline constexpr const char* kDataIniName = "Data.ini";
inline constexpr const char* kDataIniSection = "Software";
inline constexpr const char* kDataIniKey = "Id";

// What a missing or unusable identifier reads as: the default edition.
inline constexpr int32_t kDefaultEditionId = 0;

// The identifier the program selects from the file; kDefaultEditionId when it gives none.
int32_t ReadStoredEditionId(const std::string& dataIniPath);

// Writes the identifier into [Software] Id, followed by the noise digits, keeping the file's other
// lines; creates the file when missing. The default edition is stored so that it reads back as
// itself. Raises platform::FileError.
void StoreEditionId(const std::string& dataIniPath, int32_t identifier, uint32_t noise);

// False for identifiers whose stored text the program would read back as another number.
bool StoresFaithfully(int32_t identifier);

}  // namespace settings
