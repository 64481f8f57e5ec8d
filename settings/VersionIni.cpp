// The version text of "Version.ini" over TIniFile32.
#include "settings/VersionIni.h"

#include "settings/IniFiles32.h"

namespace settings {

std::string ReadVersionText(const platform::Utf8Path& versionIniPath)
{
    return TIniFile32(versionIniPath).ReadString("Software", "Version", kDefaultVersionText);
}

}  // namespace settings
