// LogFileName, ResetRunLogState and the trim's hook over the run log's own state.
#include "tests/support/RunLogTesting.h"

#include "log/RunLogState.h"

const std::string& LogFileName() { return runlog::State().fileName; }

void ResetRunLogState() { runlog::State() = runlog::RunLogState{}; }

void SetBeforeTrimHook(std::function<void()> hook) { runlog::State().beforeTrim = std::move(hook); }

void SetInTurnHook(std::function<void()> hook) { runlog::State().inTurn = std::move(hook); }

void SetTurnWait(uint32_t milliseconds) { runlog::State().turnWaitMilliseconds = milliseconds; }
