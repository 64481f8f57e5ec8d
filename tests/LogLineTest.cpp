// The log line's date and time texts for a table of regional settings.
#include <gtest/gtest.h>

#include "log/LogLine.h"

using platform::LocaleSettings;
using platform::LocalTime;

namespace {

// Builds the settings for one table row. The defaults suit rows where the designators and the time
// separator do not matter.
LocaleSettings Locale(const char* datePattern, char dateSeparator, bool twentyFour, bool leadingZero, bool designatorFirst,
                      const char* am = "AM", const char* pm = "PM", char timeSeparator = ':')
{
    LocaleSettings locale;
    locale.shortDatePattern = datePattern;
    locale.dateSeparator = dateSeparator;
    locale.timeSeparator = timeSeparator;
    locale.twentyFourHour = twentyFour;
    locale.hourLeadingZero = leadingZero;
    locale.designatorFirst = designatorFirst;
    locale.amDesignator = am;
    locale.pmDesignator = pm;
    return locale;
}

// The fields are year, month, day, day of the week counted from Sunday as 0, hour, minute and
// second. The weekday is given and not worked out, so it has to agree with the date for patterns
// that print its name.
const LocalTime kAfternoon{2021, 12, 14, 2, 15, 7, 9};  // Tuesday 14 December 2021, 3:07:09 PM
const LocalTime kMorning{2021, 3, 5, 5, 9, 0, 5};       // Friday 5 March 2021, 9:00:05 AM
const LocalTime kMidnight{2021, 1, 2, 6, 0, 30, 0};
const LocalTime kNoon{2021, 1, 2, 6, 12, 0, 0};

struct LogLineCase {
    const char* name;
    LocaleSettings locale;
    LocalTime time;
    const char* expected;
};

}  // namespace

TEST(LogLine, FormatsDateAndTimeFromTheLocale)
{
    // In a date pattern the number of letters sets the form: for March, M gives 3 and MM gives 03;
    // for December, MMM gives Dec and MMMM the full name. A slash stands for the date separator,
    // so d/M/yyyy with '-' gives 5-3-2021, and quoted text is copied without its quotes. On the
    // 12-hour clock 15 becomes 3 and 0 becomes 12. The 24-hour clock shows no designator even if
    // one is set. Four blanks part the time from the message.
    const LogLineCase cases[] = {
        {"US example", Locale("M/d/yyyy", '/', false, false, false), kAfternoon, "12/14/2021 3:07:09 PM    Load Software Number"},
        {"defaults", LocaleSettings{}, kAfternoon, "12/14/21 3:07:09 pm    Load Software Number"},
        {"German 24h", Locale("dd.MM.yyyy", '.', true, true, false), kMorning, "05.03.2021 09:00:05    Load Software Number"},
        {"24h no leading zero", Locale("dd.MM.yyyy", '.', true, false, false), kMorning,
         "05.03.2021 9:00:05    Load Software Number"},
        {"slash means separator", Locale("d/M/yyyy", '-', true, false, false), kMorning,
         "5-3-2021 9:00:05    Load Software Number"},
        {"ISO", Locale("yyyy-MM-dd", '-', true, true, false), kAfternoon, "2021-12-14 15:07:09    Load Software Number"},
        {"designator first", Locale("yyyy/M/d", '/', false, false, true, "\xC9\xCF\xCE\xE7", "\xCF\xC2\xCE\xE7"), kAfternoon,
         "2021/12/14 \xCF\xC2\xCE\xE7 3:07:09    Load Software Number"},
        {"12h leading zero morning", Locale("M/d/yy", '/', false, true, false), kMorning,
         "3/5/21 09:00:05 AM    Load Software Number"},
        {"midnight is 12 am", Locale("M/d/yy", '/', false, false, false), kMidnight,
         "1/2/21 12:30:00 AM    Load Software Number"},
        {"noon is 12 pm", Locale("M/d/yy", '/', false, false, false), kNoon, "1/2/21 12:00:00 PM    Load Software Number"},
        {"time separator", Locale("dd/MM/yyyy", '/', true, true, false, "", "", '.'), kAfternoon,
         "14/12/2021 15.07.09    Load Software Number"},
        {"month and day names", Locale("ddd d MMM yyyy", '/', true, true, false), kAfternoon,
         "Tue 14 Dec 2021 15:07:09    Load Software Number"},
        {"long names and quoted text", Locale("dddd, MMMM d 'de' yyyy", '/', true, true, false), kAfternoon,
         "Tuesday, December 14 de 2021 15:07:09    Load Software Number"},
    };
    for (const LogLineCase& c : cases)
        EXPECT_EQ(runlog::FormatLogLine(c.time, c.locale, "Load Software Number"), c.expected) << c.name;
}

TEST(LogLine, EmptyMessageEndsInFourBlanks)
{
    // The blanks stay even with nothing behind them, because ProgramFixture::LogMessages finds the
    // message by that gap.
    EXPECT_EQ(runlog::FormatLogLine(kMorning, Locale("M/d/yyyy", '/', true, false, false), ""), "3/5/2021 9:00:05    ");
}

#ifdef _WIN32
#include <windows.h>

#include "platform/Locale.h"

// The running system's own regional settings: the date text must be the one Windows itself gives
// for the short date format, and the time text must follow the clock settings it reports.
TEST(LogLine, RealLocaleOfTheRunningSystem)
{
    const LocaleSettings locale = platform::ReadUserLocaleSettings();
    // One reading of the clock serves both sides, so a change of second or day between two
    // readings cannot make them differ.
    SYSTEMTIME now;
    GetLocalTime(&now);
    const LocalTime time{now.wYear, now.wMonth, now.wDay, now.wDayOfWeek, now.wHour, now.wMinute, now.wSecond};
    char systemDate[128];
    // The null picture makes Windows use the locale's own short date format. The call returns 0 on
    // failure, and the buffer would then hold no text to compare.
    ASSERT_GT(GetDateFormatA(GetThreadLocale(), DATE_SHORTDATE, &now, nullptr, systemDate, sizeof systemDate), 0);
    EXPECT_EQ(runlog::FormatShortDate(time, locale), systemDate) << "pattern " << locale.shortDatePattern;
    const std::string clock = runlog::FormatTime(time, locale);
    EXPECT_NE(clock.find(locale.timeSeparator), std::string::npos);
    if (!locale.twentyFourHour) {
        // Hours 0 to 11 take the AM text and 12 to 23 the PM text. If the locale has an empty
        // designator, find succeeds at once and the check passes.
        EXPECT_NE(clock.find(now.wHour < 12 ? locale.amDesignator : locale.pmDesignator), std::string::npos);
    }
    // Set by the test run that starts this under another user locale, to prove it was read.
    if (const char* separator = std::getenv("EXPECT_DATE_SEPARATOR")) {
        // The variable holds text, so the single separator character is made into a string before
        // the comparison.
        EXPECT_EQ(std::string(1, locale.dateSeparator), separator);
        EXPECT_TRUE(locale.twentyFourHour);
    }
}
// Czech writes its short date as "14. 12. 2021": the system's date separator there is ". ", of
// which the log line takes one character, the first, as every line format of the program does.
TEST(LogLine, SeparatorsAreOneCharacterEachInEveryLocale)
{
    // Kept so that the thread's locale can be put back; otherwise later tests in this process
    // would run under the Czech one.
    const LCID previous = GetThreadLocale();
    ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_CZECH, SUBLANG_CZECH_CZECH_REPUBLIC), SORT_DEFAULT)));
    char systemSeparator[16] = "";
    GetLocaleInfoA(GetThreadLocale(), LOCALE_SDATE, systemSeparator, sizeof systemSeparator);
    const LocaleSettings locale = platform::ReadUserLocaleSettings();
    // Restored before the skip and the check, since GTEST_SKIP leaves the function at once.
    SetThreadLocale(previous);
    // With a separator of one character, taking the first and taking all give the same result, and
    // the test would prove nothing.
    if (std::string(systemSeparator).size() < 2) GTEST_SKIP() << "this system's Czech date separator is one character";
    EXPECT_EQ(locale.dateSeparator, systemSeparator[0]);
}
#endif
