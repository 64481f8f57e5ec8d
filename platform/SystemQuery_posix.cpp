// Linux stand-ins: the kernel release as the version, sysinfo for memory. The platform number 3
// names no Windows family, so the log gives these figures without an operating-system name.
#include "platform/SystemQuery.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdio>
#include <limits>

namespace platform {

namespace {

uint32_t AsReported32(unsigned long long bytes)
{
    constexpr unsigned long long kMax = std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(bytes > kMax ? kMax : bytes);
}

}  // namespace

VersionRecord QueryVersion()
{
    VersionRecord record;
    record.platformId = 3;
    utsname names;
    if (uname(&names) == 0) {
        unsigned major = 0, minor = 0, patch = 0;
        std::sscanf(names.release, "%u.%u.%u", &major, &minor, &patch);
        record.majorVersion = major;
        record.minorVersion = minor;
        record.buildNumber = patch;
        record.servicePack = names.sysname;
    }
    return record;
}

MemoryRecord QueryMemory()
{
    struct sysinfo info;
    if (sysinfo(&info) != 0) return {};
    const unsigned long long unit = info.mem_unit ? info.mem_unit : 1;
    return {AsReported32(info.totalram * unit), AsReported32(info.freeram * unit)};
}

}  // namespace platform
