// The version text of "Version.ini" over the one-shot settings operations.
#include "settings/VersionIni.h"

#include "settings/SettingsFiles.h"

namespace settings {

std::string ReadVersionText(const std::string& versionIniPath)
{
    return ReadIniString(versionIniPath, "Software", "Version", kDefaultVersionText);
}

}  // namespace settings
