// The fault plan of a test build: one numbered operation, or every operation on one held file.
#include "platform/FaultInjection.h"

namespace platform::faults {

namespace {

// Decides for each file operation whether it fails, from one process-wide plan that FailNth and
// HoldFile set up and Reset clears. InjectedFault records the operation in the trace, then checks
// the numbered fault before the held file.
struct Plan {
    uint64_t failAt = 0;
    int failError = 0;
    Utf8Path heldPath;
    int heldError = 0;
    std::vector<TracedOperation> trace;
};

Plan& State()
{
    static Plan plan;
    return plan;
}

bool TouchesHeldFile(Operation operation)
{
    return operation == Operation::Open || operation == Operation::Create || operation == Operation::Replace;
}

}  // namespace

void FailNth(uint64_t failAt, int osErrorCode)
{
    Plan& plan = State();
    plan.failAt = failAt;
    plan.failError = osErrorCode;
    // The trace's length is the operation counter, so clearing it restarts the count: after
    // FailNth(3, e), the third call from here returns e. A held file stays held.
    plan.trace.clear();
}

void HoldFile(const Utf8Path& path, int osErrorCode)
{
    State().heldPath = path;
    State().heldError = osErrorCode;
}

void Reset() { State() = Plan{}; }

const std::vector<TracedOperation>& Trace() { return State().trace; }

int InjectedFault(Operation operation, const Utf8Path& path, SharingWait wait)
{
    Plan& plan = State();
    plan.trace.push_back({operation, path, wait});
    if (plan.failAt != 0 && plan.trace.size() == plan.failAt) return plan.failError;
    if (!plan.heldPath.empty() && path == plan.heldPath && TouchesHeldFile(operation)) return plan.heldError;
    return 0;
}

}  // namespace platform::faults
