// The run log's process-wide state: the file name, the locale read once, the turns on the file,
// the failure reporter.
// RunLog.cpp owns it; only the test support reaches into it, to begin each in-process run afresh
// and to slow a trim down.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/FileTurn.h"
#include "platform/Locale.h"

namespace runlog {

struct RunLogState {
    std::string fileName;
    std::optional<platform::LocaleSettings> locale;
    // Kept for the process: a kernel object, not a handle to the log, and making one per line would
    // cost more than the line.
    std::optional<platform::FileTurns> turns;
    // A wait for the turn ran out (a copy stopped in its turn): the next lines take a turn only
    // when it is free at once, until one is taken again.
    bool turnWaitRanOut = false;
    std::function<void(const std::string&)> reporter;
    bool failureReported = false;
    // Tests only: runs before a trim, while this process holds the log (a slow disk, a stopped copy).
    std::function<void()> beforeTrim;
    // Tests only: runs in each turn once the log is open, while this process holds it (a slow line).
    std::function<void()> inTurn;
    // Tests only: how long one copy may keep the turn before the others go on without it.
    std::optional<uint32_t> turnWaitMilliseconds;
};

RunLogState& State();

}  // namespace runlog
