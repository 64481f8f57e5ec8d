// The current local date and time, broken down as the log line needs it.
#pragma once

namespace platform {

struct LocalTime {
    int year = 0;
    int month = 1;      // 1 to 12
    int day = 1;        // 1 to 31
    int dayOfWeek = 0;  // 0 = Sunday
    int hour = 0;       // 0 to 23
    int minute = 0;
    int second = 0;
};

LocalTime CurrentLocalTime();

}  // namespace platform
