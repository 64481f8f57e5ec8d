// The system-information block: ten run-log lines on the system and the running edition.
#pragma once

#include <string>
#include <vector>

#include "platform/SystemQuery.h"

namespace runlog {

// The operating system's name for a version record; empty when no Windows family matches.
std::string OsNameFor(const platform::VersionRecord& version);

struct SystemInfoInput {
    platform::VersionRecord version{};
    platform::MemoryRecord memory{};
    std::string displayName{};
    std::string editionKind{};
    std::string versionText{};
    std::string websiteUrl{};
    std::string executablePath{};
};

// The block's ten messages, in order.
std::vector<std::string> SystemInfoMessages(const SystemInfoInput& input);

}  // namespace runlog

// Queries the system and writes the block through WriteLog. A line that cannot be written ends the
// block at once, so that it never has a hole: the error goes on to the caller.
void LogSystemInfo(const std::string& DisplayName, const std::string& EditionKind, const std::string& VersionText,
                   const std::string& WebsiteUrl);
