// A folder's "Data.ini" as EditionTool writes it: where it lies, and noise that a release build makes
// reproducible. How the identifier is stored and read back is settings/DataIni.h.
#pragma once

#include "platform/TextEncoding.h"
#include <cstdint>

namespace editiontool {

// The folder followed by "Data.ini", with a separator between them unless the folder ends in one.
platform::Utf8Path DataIniPath(const platform::Utf8Path& folder);

// The noise digits EditionTool stores after the identifier (settings::WriteEditionId).
uint32_t NoiseFor(int32_t identifier);

}  // namespace editiontool
