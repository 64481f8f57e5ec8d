// The run log's line: local date, one blank, local time, four blanks, the message.
#pragma once

#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Locale.h"

namespace runlog {

// The date in the locale's short date pattern ("/" standing for the date separator).
std::string FormatShortDate(const platform::LocalTime& time, const platform::LocaleSettings& locale);

// Hours, minutes and seconds from the locale's clock settings, not from its time pattern.
std::string FormatTime(const platform::LocalTime& time, const platform::LocaleSettings& locale);

// The whole line without its CR LF.
std::string FormatLogLine(const platform::LocalTime& time, const platform::LocaleSettings& locale, std::string_view message);

}  // namespace runlog
