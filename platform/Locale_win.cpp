// GetLocaleInfoA on the thread's locale; a setting the call cannot give keeps its default.
#include "platform/Locale.h"

#include <windows.h>

namespace platform {

namespace {

void ReadText(LCID locale, LCTYPE type, std::string& value)
{
    char buffer[256];
    const int length = GetLocaleInfoA(locale, type, buffer, sizeof buffer);
    if (length > 0) value.assign(buffer, static_cast<size_t>(length - 1));
}

// The first character of the system's text, which may have several ("." and a blank, say).
void ReadCharacter(LCID locale, LCTYPE type, char& value)
{
    std::string text;
    ReadText(locale, type, text);
    if (!text.empty()) value = text[0];
}

void ReadFlag(LCID locale, LCTYPE type, bool& value)
{
    std::string text;
    ReadText(locale, type, text);
    if (!text.empty()) value = text != "0";
}

}  // namespace

LocaleSettings ReadUserLocaleSettings()
{
    const LCID locale = GetThreadLocale();
    LocaleSettings settings;
    ReadText(locale, LOCALE_SSHORTDATE, settings.shortDatePattern);
    ReadCharacter(locale, LOCALE_SDATE, settings.dateSeparator);
    ReadCharacter(locale, LOCALE_STIME, settings.timeSeparator);
    ReadFlag(locale, LOCALE_ITIME, settings.twentyFourHour);
    ReadFlag(locale, LOCALE_ITLZERO, settings.hourLeadingZero);
    ReadFlag(locale, LOCALE_ITIMEMARKPOSN, settings.designatorFirst);
    ReadText(locale, LOCALE_S1159, settings.amDesignator);
    ReadText(locale, LOCALE_S2359, settings.pmDesignator);
    for (int month = 0; month < 12; ++month) {
        ReadText(locale, LOCALE_SABBREVMONTHNAME1 + month, settings.shortMonthNames[month]);
        ReadText(locale, LOCALE_SMONTHNAME1 + month, settings.longMonthNames[month]);
    }
    // The system numbers days from Monday (LOCALE_SDAYNAME1); the program from Sunday.
    for (int day = 0; day < 7; ++day) {
        ReadText(locale, LOCALE_SABBREVDAYNAME1 + day, settings.shortDayNames[(day + 1) % 7]);
        ReadText(locale, LOCALE_SDAYNAME1 + day, settings.longDayNames[(day + 1) % 7]);
    }
    return settings;
}

}  // namespace platform
