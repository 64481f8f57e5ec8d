// The settings-file operations behind "Data.ini" and "Version.ini".
#include "settings/SettingsFiles.h"

#include "settings/DataIni.h"
#include "settings/EditionIdCode.h"
#include "settings/IniFiles32.h"

namespace settings {

int32_t ReadEditionId(const std::string& path, const std::string& section, const std::string& key, int32_t defaultValue)
{
    const std::string stored = TIniFile32(path).ReadString(section, key, "");
    const auto decoded = DecodeDigits(std::string_view(stored).substr(0, kStoredIdCharacters));
    return decoded && *decoded != 0 ? *decoded : defaultValue;
}

void WriteEditionId(const std::string& path, const std::string& section, const std::string& key, int32_t identifier)
{
    WriteEditionId(path, section, key, identifier, RandomNoise());
}

void WriteEditionId(const std::string& path, const std::string& section, const std::string& key, int32_t identifier,
                    uint32_t noise)
{
    TIniFile32(path).WriteString(section, key, EncodeDigits(identifier) + std::to_string(noise));
}

std::string ReadIniString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& defaultValue)
{
    return TIniFile32(path).ReadString(section, key, defaultValue);
}

}  // namespace settings
