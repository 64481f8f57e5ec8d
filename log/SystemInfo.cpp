// The operating-system name table and the lines of the system-information block.
#include "log/SystemInfo.h"

#include "log/RunLog.h"
#include "platform/Module.h"

namespace runlog {

namespace {

// Turns a numeric version record into a system name and builds the run-log block from that name,
// the memory figures and the edition's texts. LogSystemInfo gathers the input, SystemInfoMessages
// formats it without querying or writing anything, and the messages then go to WriteLog in order.
// The block's text therefore depends on the given input alone.
constexpr uint32_t kWin32s = 0, kWin32Windows = 1, kWin32Nt = 2;

std::string NtName(uint32_t major, uint32_t minor)
{
    if (major <= 4) return "WINDOWS NT";
    if (major == 5) {
        if (minor == 0) return "WINDOWS 2000";
        if (minor == 1) return "WINDOWS XP";
        if (minor == 2) return "WINDOWS 2003";
        return "unknown WINDOWS NT";
    }
    if (major == 6) return minor == 1 ? "WINDOWS 7" : "VISTA";
    return "unknown WINDOWS NT";
}

}  // namespace

std::string OsNameFor(const platform::VersionRecord& version)
{
    switch (version.platformId) {
    case kWin32s: return "unknown win32s";
    case kWin32Windows:
        // A major other than 4 gives an empty name, while an unlisted minor of major 4, such as
        // 4.0, gives "unknown WINDOWS98".
        if (version.majorVersion != 4) return "";
        if (version.minorVersion == 10) return "WINDOWS 98";
        if (version.minorVersion == 90) return "WINDOWS ME";
        return "unknown WINDOWS98";
    case kWin32Nt: return NtName(version.majorVersion, version.minorVersion);
    default: return "";
    }
}

std::vector<std::string> SystemInfoMessages(const SystemInfoInput& input)
{
    const platform::VersionRecord& v = input.version;
    using std::to_string;
    // The platform id follows the build number as a fourth part: platform 2, version 5.1, build
    // 2600 and service pack "SP3" give "OS Version: WINDOWS XP 5.1.2600.2 [SP3]".
    return {
        "--------",
        "OS Version: " + OsNameFor(v) + " " + to_string(v.majorVersion) + "." + to_string(v.minorVersion) + "." +
            to_string(v.buildNumber) + "." + to_string(v.platformId) + " [" + v.servicePack + "]",
        "Total Physical Memory: " + to_string(input.memory.totalPhys),
        "Average Physical Memory: " + to_string(input.memory.availPhys),
        "",
        "Software Name: " + input.displayName,
        "Version: " + input.versionText + " [" + input.editionKind + "]",
        "Website: " + input.websiteUrl,
        "Software Path: " + input.executablePath,
        "--------",
    };
}

}  // namespace runlog

void LogSystemInfo(const std::string& DisplayName, const std::string& EditionKind, const std::string& VersionText,
                   const std::string& WebsiteUrl)
{
    const runlog::SystemInfoInput input{.version = platform::QueryVersion(),
                                        .memory = platform::QueryMemory(),
                                        .displayName = DisplayName,
                                        .editionKind = EditionKind,
                                        .versionText = VersionText,
                                        .websiteUrl = WebsiteUrl,
                                        .executablePath = platform::RunningModulePathInAnsiCodePage().Bytes()};
    // Each message is a WriteLog of its own, with its own turn and open, so a line from another
    // running copy can fall between two lines of the block.
    for (const std::string& message : runlog::SystemInfoMessages(input)) WriteLog(message);
}
