// What the tests see of the run log's state, for running several starts in one process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The log's file name as set by OpenLog or defaulted by WriteLog ("log.log"); empty before either.
const std::string& LogFileName();

// Puts the log back into its state at process start.
void ResetRunLogState();

// Runs hook before each trim, while this process holds the log: a trim made slow.
void SetBeforeTrimHook(std::function<void()> hook);

// Runs hook in each line's turn once the log is open, while this process holds it: a slow line.
void SetInTurnHook(std::function<void()> hook);

// How long one copy may keep the turn before this one goes on without it.
void SetTurnWait(uint32_t milliseconds);
