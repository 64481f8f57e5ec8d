// The one-shot read of a settings text over TIniFile32.
#include "settings/VersionIni.h"

#include "settings/IniFiles32.h"

namespace settings {

std::string ReadIniString(const platform::Utf8Path& path, const std::string& section, const std::string& key,
                          const std::string& defaultValue)
{
    return TIniFile32(path).ReadString(section, key, defaultValue);
}

}  // namespace settings
