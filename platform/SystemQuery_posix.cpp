// Linux stand-ins: the kernel release as the version, sysinfo for memory. The platform number 3
// names no Windows family, so the log gives these figures without an operating-system name.
#include "platform/SystemQuery.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <charconv>
#include <cstring>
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
    utsname names{};
    if (uname(&names) == 0) {
        // "6.1.0-18-amd64": the numbers up to the first that no dot follows; the rest stay 0.
        uint32_t* const parts[] = {&record.majorVersion, &record.minorVersion, &record.buildNumber};
        const char* at = names.release;
        const char* const end = at + std::strlen(at);
        for (uint32_t* part : parts) {
            const auto [next, error] = std::from_chars(at, end, *part);
            if (error != std::errc() || next == end || *next != '.') break;
            at = next + 1;
        }
        record.servicePack = names.sysname;
    }
    return record;
}

MemoryRecord QueryMemory()
{
    struct sysinfo info = {};
    if (sysinfo(&info) != 0) return {};
    const unsigned long long unit = info.mem_unit ? info.mem_unit : 1;
    return {AsReported32(info.totalram * unit), AsReported32(info.freeram * unit)};
}

}  // namespace platform
