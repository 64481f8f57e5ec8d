// GetVersionExA and GlobalMemoryStatus, in their plain (not extended) forms.
#include "platform/SystemQuery.h"

#include <windows.h>

#include <cstring>
#include <limits>

namespace platform {

namespace {

// The 32-bit program reports 32-bit figures; the 64-bit build caps its wider fields the same way.
uint32_t AsReported32(SIZE_T bytes)
{
    constexpr SIZE_T kMax = std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(bytes > kMax ? kMax : bytes);
}

}  // namespace

VersionRecord QueryVersion()
{
    OSVERSIONINFOA info;
    std::memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;  // 148
    GetVersionExA(&info);
    VersionRecord record;
    record.majorVersion = info.dwMajorVersion;
    record.minorVersion = info.dwMinorVersion;
    record.buildNumber = info.dwBuildNumber;
    record.platformId = info.dwPlatformId;
    record.servicePack.assign(info.szCSDVersion, strnlen(info.szCSDVersion, sizeof info.szCSDVersion));
    return record;
}

MemoryRecord QueryMemory()
{
    MEMORYSTATUS status;
    std::memset(&status, 0, sizeof status);
    status.dwLength = sizeof status;  // 32 in the 32-bit build
    GlobalMemoryStatus(&status);
    return {AsReported32(status.dwTotalPhys), AsReported32(status.dwAvailPhys)};
}

}  // namespace platform
