// A folder's "Data.ini": where it lies and how an identifier is stored so the program reads it back.
#pragma once

#include <cstdint>
#include <string>

namespace editiontool {

// The folder followed by "Data.ini", with a separator between them unless the folder ends in one.
std::string DataIniPath(const std::string& folder);

// False for identifiers whose stored text the program would read back as another number.
bool StoresFaithfully(int32_t identifier);

// Writes the identifier into [Software] Id, keeping the file's other lines; creates the file when
// missing. Raises platform::FileError.
void StoreEditionId(const std::string& dataIniPath, int32_t identifier);

// The identifier the program selects from that file; 0 (the default edition) when it gives none.
int32_t LoadEditionId(const std::string& dataIniPath);

}  // namespace editiontool
