// GetLocalTime.
#include "platform/Clock.h"

#include <windows.h>

namespace platform {

// Copies GetLocalTime's fields unchanged, since SYSTEMTIME already counts months from 1 and Sunday
// as 0.
LocalTime CurrentLocalTime()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wDayOfWeek, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace platform
