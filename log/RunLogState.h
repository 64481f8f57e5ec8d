// The run log's process-wide state: the file name, the locale read once, the failure reporter.
// RunLog.cpp owns it; only the test support reaches into it, to begin each in-process run afresh
// and to slow a trim down.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Locale.h"

namespace runlog {

struct RunLogState {
    std::string fileName;
    std::optional<platform::LocaleSettings> locale;
    std::function<void(const std::string&)> reporter;
    bool failureReported = false;
    // Tests only: runs before a trim, while this process holds the log (a slow disk, a stopped copy).
    std::function<void()> beforeTrim;
};

RunLogState& State();

}  // namespace runlog
