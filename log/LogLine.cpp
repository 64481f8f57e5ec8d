// Date and time texts of a log line, built from the user's regional settings.
#include "log/LogLine.h"

#include "base/Ascii.h"

namespace runlog {

namespace {

// Zeros are added only up to the width and a longer number is never cut: with width 2, 7 gives
// "07" and 123 gives "123".
std::string Padded(int value, size_t width)
{
    std::string digits = std::to_string(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

// One run of the same pattern letter (d, m or y, either case), as the date pattern names it.
std::string DatePart(char letter, size_t count, const platform::LocalTime& time, const platform::LocaleSettings& locale)
{
    switch (letter) {
    case 'd':
        if (count == 1) return std::to_string(time.day);
        if (count == 2) return Padded(time.day, 2);
        // The remainder keeps the index inside the seven names, so a day number of 7 reads the
        // same entry as 0.
        if (count == 3) return locale.shortDayNames[static_cast<size_t>(time.dayOfWeek % 7)];
        return locale.longDayNames[static_cast<size_t>(time.dayOfWeek % 7)];
    case 'm':
        if (count == 1) return std::to_string(time.month);
        if (count == 2) return Padded(time.month, 2);
        // Months count from 1 and the names from 0. Adding 11 instead of subtracting 1 keeps the
        // index from going negative: 1 gives 0, 12 gives 11, and 0 gives 11.
        if (count == 3) return locale.shortMonthNames[static_cast<size_t>((time.month + 11) % 12)];
        return locale.longMonthNames[static_cast<size_t>((time.month + 11) % 12)];
    default:  // 'y': one or two letters give two digits, more give the whole year
        if (count <= 2) return Padded(time.year % 100, 2);
        return Padded(time.year, 4);
    }
}

}  // namespace

std::string FormatShortDate(const platform::LocalTime& time, const platform::LocaleSettings& locale)
{
    const std::string& pattern = locale.shortDatePattern;
    std::string text;
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        const char letter = base::LowerAscii(c);
        if (letter == 'd' || letter == 'm' || letter == 'y') {
            size_t count = 1;
            while (i + count < pattern.size() && base::LowerAscii(pattern[i + count]) == letter) ++count;
            text += DatePart(letter, count, time, locale);
            i += count;
        } else if (c == '/') {
            text += locale.dateSeparator;
            ++i;
        } else if (c == '\'' || c == '"') {
            // A quoted literal is copied without its quotes.
            const size_t close = pattern.find(c, i + 1);
            // Without a closing quote the literal runs to the pattern's end, and i then lands one
            // past the size, which ends the loop. Two quotes side by side add nothing.
            const size_t end = close == std::string::npos ? pattern.size() : close;
            text.append(pattern, i + 1, end - i - 1);
            i = end + 1;
        } else {
            // Anything else stands for itself, so a dot or dash in the pattern is kept and not
            // replaced by the locale's separator.
            text += c;
            ++i;
        }
    }
    return text;
}

std::string FormatTime(const platform::LocalTime& time, const platform::LocaleSettings& locale)
{
    int hour = time.hour;
    if (!locale.twentyFourHour) {
        // On the 12-hour clock 13 becomes 1, while 0 and 12 both leave a remainder of 0 and are
        // shown as 12.
        hour %= 12;
        if (hour == 0) hour = 12;
    }
    std::string clock = locale.hourLeadingZero ? Padded(hour, 2) : std::to_string(hour);
    clock += locale.timeSeparator + Padded(time.minute, 2) + locale.timeSeparator + Padded(time.second, 2);
    if (locale.twentyFourHour) return clock;
    // Chosen from the original hour, since the reduced one no longer tells midnight from noon: 0
    // takes the AM text, 12 the PM text.
    const std::string& designator = time.hour < 12 ? locale.amDesignator : locale.pmDesignator;
    return locale.designatorFirst ? designator + " " + clock : clock + " " + designator;
}

std::string FormatLogLine(const platform::LocalTime& time, const platform::LocaleSettings& locale, std::string_view message)
{
    std::string line = FormatShortDate(time, locale);
    line += ' ';
    line += FormatTime(time, locale);
    line += "    ";
    line += message;
    return line;
}

}  // namespace runlog
