// A fixture that gives each test a fresh application folder and a fresh process state, and records
// what the program asked of the window layer.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "TempFolder.h"
#include "platform/UserNotices.h"

class ProgramFixture : public ::testing::Test {
protected:
    ProgramFixture();
    ~ProgramFixture() override;

    platform::Utf8Path File(std::string_view name) const { return folder_.File(name); }

    // The messages of record.log (or another log file), without their date and time.
    std::vector<std::string> LogMessages(const std::string& name = "record.log") const;

    // Forgets every value a start sets, as a new process would start.
    void ResetProcessState();

    platform::UserNotices notices;
    std::vector<std::string> events;  // "error: <text>" and "terminate", in the order asked

private:
    TempFolder folder_;
};

// ECMAScript regular expressions on every platform (GoogleTest's own are reduced on Windows).
// Compiled once, in ProgramFixture.cpp: <regex> in every test file costs seconds of compile each.
bool FullyMatchesPattern(const std::string& text, const std::string& pattern);

MATCHER_P(FullyMatches, pattern, std::string("fully matches ") + pattern)
{
    return FullyMatchesPattern(std::string(arg), pattern);
}

// A file error's message for path: the operation, the quoted path, the system's reason.
inline bool IsOpenOrCreateError(const std::string& text, const platform::Utf8Path& path)
{
    for (const char* operation : {"Cannot open file \"", "Cannot create file \""}) {
        const std::string start = operation + path.Utf8() + "\". ";
        if (text.rfind(start, 0) == 0 && text.size() > start.size()) return true;
    }
    return false;
}
