// The identifier of "Data.ini" over TIniFile32 and its stored text.
#include "settings/DataIni.h"

#include "settings/EditionIdCode.h"
#include "settings/IniFiles32.h"

namespace settings {

namespace {

constexpr const char* kIdSection = "Software";
constexpr const char* kIdKey = "Id";

// The default edition's encoded digits are one letter, and the noise's first seven digits would
// then be read with it as the identifier. Eight letters for 0 decode to 0, the default edition.
std::string StoredText(int32_t identifier, uint32_t noise)
{
    if (identifier != kDefaultEditionId) return StoredIdText(identifier, noise);
    return std::string(kStoredIdCharacters, EncodeDigits(0).front()) + std::to_string(noise);
}

}  // namespace

int32_t ReadEditionId(const platform::Utf8Path& dataIniPath)
{
    return IdFromStoredText(TIniFile32(dataIniPath).ReadString(kIdSection, kIdKey, ""), kDefaultEditionId);
}

void WriteEditionId(const platform::Utf8Path& dataIniPath, int32_t identifier, uint32_t noise)
{
    TIniFile32(dataIniPath).WriteString(kIdSection, kIdKey, StoredText(identifier, noise));
}

bool StoresFaithfully(int32_t identifier)
{
    return identifier == kDefaultEditionId || std::to_string(identifier).size() == kStoredIdCharacters;
}

}  // namespace settings
