// The one-shot settings operations over TIniFile32 and the identifier's stored text.
#include "settings/SettingsFiles.h"

#include "settings/EditionIdCode.h"
#include "settings/IniFiles32.h"

namespace settings {

// Each operation works on a temporary TIniFile32 that loads the file anew and is gone when the
// statement ends, so nothing is remembered between calls. A missing identifier is read as empty
// text, which does not decode and so gives the caller's default.
int32_t ReadEditionId(const std::string& path, const std::string& section, const std::string& key, int32_t defaultValue)
{
    return IdFromStoredText(TIniFile32(path).ReadString(section, key, ""), defaultValue);
}

void WriteEditionId(const std::string& path, const std::string& section, const std::string& key, int32_t identifier)
{
    WriteEditionId(path, section, key, identifier, RandomNoise());
}

void WriteEditionId(const std::string& path, const std::string& section, const std::string& key, int32_t identifier,
                    uint32_t noise)
{
    // The existing lines are loaded before the write, which is what keeps the file's other
    // sections and keys.
    TIniFile32(path).WriteString(section, key, StoredIdText(identifier, noise));
}

std::string ReadIniString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& defaultValue)
{
    return TIniFile32(path).ReadString(section, key, defaultValue);
}

}  // namespace settings
