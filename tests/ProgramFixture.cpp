/*
 * Puts the process-wide values back to their starting state around each test and records the
 * program's notices in one list, so that their order can be checked. Tests that imitate several
 * starts call the same reset again, which keeps the recorded events.
 */
#include "ProgramFixture.h"

#include <regex>

#include "base/Lines.h"
#include "identity/ProductIdentity.h"
#include "log/RunLog.h"
#include "platform/AppFolder.h"
#include "tests/support/RunLogTesting.h"

ProgramFixture::ProgramFixture()
{
    ResetProcessState();
    notices.showError = [this](const std::string& text) { events.push_back("error: " + text); };
    notices.requestTermination = [this] { events.push_back("terminate"); };
}

ProgramFixture::~ProgramFixture()
{
    ResetRunLogState();
    // The folder member is destroyed right after this body, so the global path must not go on
    // naming it.
    AppFolder = {};
}

void ProgramFixture::ResetProcessState()
{
    ResetRunLogState();
    AppFolder = folder_.Path();
    EditionId = 0;
    ProductIdentity = {};
}

std::vector<std::string> ProgramFixture::LogMessages(const std::string& name) const
{
    std::vector<std::string> messages;
    for (const std::string& line : base::SplitLines(ReadFileBytes(File(name)))) {
        // The first run of four blanks ends the time, as in "3/5/2021 9:00:05    text". A line
        // without it is marked, not dropped, so comparisons fail visibly.
        const size_t gap = line.find("    ");
        messages.push_back(gap == std::string::npos ? "<malformed: " + line + ">" : line.substr(gap + 4));
    }
    return messages;
}

bool FullyMatchesPattern(const std::string& text, const std::string& pattern)
{
    return std::regex_match(text, std::regex(pattern));
}
