// The stored identifier of "Data.ini" over the one-shot settings operations.
#include "settings/DataIni.h"

#include "settings/EditionIdCode.h"
#include "settings/IniFiles32.h"
#include "settings/SettingsFiles.h"

namespace settings {

int32_t ReadStoredEditionId(const std::string& dataIniPath)
{
    return ReadEditionId(dataIniPath, kDataIniSection, kDataIniKey, kDefaultEditionId);
}

void StoreEditionId(const std::string& dataIniPath, int32_t identifier, uint32_t noise)
{
    if (identifier != kDefaultEditionId) {
        WriteEditionId(dataIniPath, kDataIniSection, kDataIniKey, identifier, noise);
        return;
    }
    // WriteEditionId stores 0 as one letter and the noise, whose first seven digits would then be
    // read as the identifier. Eight letters for 0 decode to 0, which reads as the default edition.
    const std::string zeros(kStoredIdCharacters, EncodeDigits(0).front());
    TIniFile32(dataIniPath).WriteString(kDataIniSection, kDataIniKey, zeros + std::to_string(noise));
}

bool StoresFaithfully(int32_t identifier)
{
    return identifier == kDefaultEditionId || std::to_string(identifier).size() == kStoredIdCharacters;
}

}  // namespace settings
