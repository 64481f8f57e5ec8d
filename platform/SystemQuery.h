// The operating-system version and memory figures that the run log reports once per run.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct VersionRecord {
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    uint32_t platformId = 0;
    std::string servicePack;  // up to the first NUL, at most 128 characters
};

struct MemoryRecord {
    uint32_t totalPhys = 0;  // bytes; a larger figure reads as 4294967295
    uint32_t availPhys = 0;
};

// The version query's success is not examined: a failed query gives the zero-filled record.
VersionRecord QueryVersion();
MemoryRecord QueryMemory();

}  // namespace platform
