// The one-shot reads and writes of a stored identifier, over TIniFile32.
#include "settings/DataIni.h"

#include "settings/EditionIdCode.h"
#include "settings/IniFiles32.h"

namespace settings {

namespace {

// The default edition's encoded digits are one letter, and the noise's first seven digits would
// then be read with it as the identifier. Eight letters for 0 decode to 0, the default edition.
std::string StoredText(int32_t identifier, uint32_t noise)
{
    if (identifier != kDefaultEditionId) return StoredIdText(identifier, noise);
    return std::string(kStoredIdCharacters, EncodeDigits(0).front()) + std::to_string(noise);
}

}  // namespace

int32_t ReadEditionId(const platform::Utf8Path& path, const std::string& section, const std::string& key, int32_t defaultValue)
{
    return IdFromStoredText(TIniFile32(path).ReadString(section, key, ""), defaultValue);
}

void WriteEditionId(const platform::Utf8Path& path, const std::string& section, const std::string& key, int32_t identifier)
{
    WriteEditionId(path, section, key, identifier, RandomNoise());
}

void WriteEditionId(const platform::Utf8Path& path, const std::string& section, const std::string& key, int32_t identifier,
                    uint32_t noise)
{
    TIniFile32(path).WriteString(section, key, StoredText(identifier, noise));
}

bool StoresFaithfully(int32_t identifier)
{
    return identifier == kDefaultEditionId || std::to_string(identifier).size() == kStoredIdCharacters;
}

}  // namespace settings
