// The user's regional settings for dates and times, read once from the system.
#pragma once

#include <array>
#include <string>

namespace platform {

// The defaults are what the program uses for a setting the system does not supply.
struct LocaleSettings {
    std::string shortDatePattern = "m/d/yy";  // "/" in it stands for dateSeparator
    char dateSeparator = '/';                 // one character each: the first of the system's text
    char timeSeparator = ':';
    bool twentyFourHour = false;      // LOCALE_ITIME = 1
    bool hourLeadingZero = false;     // LOCALE_ITLZERO = 1
    bool designatorFirst = false;     // LOCALE_ITIMEMARKPOSN = 1
    std::string amDesignator = "am";  // LOCALE_S1159
    std::string pmDesignator = "pm";  // LOCALE_S2359
    std::array<std::string, 12> shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> longMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                               "July",    "August",   "September", "October", "November", "December"};
    std::array<std::string, 7> shortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> longDayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
};

// The settings of the calling thread's locale.
LocaleSettings ReadUserLocaleSettings();

}  // namespace platform
