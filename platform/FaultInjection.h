// Test builds of the native platform layer can fail any one file operation, or every operation on
// one file, with the error a real disk gives, to show what each failure leaves behind. In the
// program's own builds InjectedFault is an empty inline function.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/File.h"

namespace platform::faults {

enum class Operation { Open, Create, Size, Read, Write, Flush, Truncate, Replace, Delete };

#ifdef PRIVACY_FAULT_INJECTION

// Counts operations from zero and fails the one numbered failAt (1-based) with osErrorCode; 0 fails
// none. A failing write first writes half of its bytes, as a disk that fills up does.
void FailNth(uint64_t failAt, int osErrorCode);
// Fails every open, create and replace of path from now on: a file another program holds.
void HoldFile(const Utf8Path& path, int osErrorCode);
void Reset();

struct TracedOperation {
    Operation operation;
    Utf8Path path;
    SharingWait wait;  // opens only
};
// Every operation since the last FailNth or Reset, the failed one included.
const std::vector<TracedOperation>& Trace();

// The platform layer asks before each operation: the error to fail it with, or 0.
int InjectedFault(Operation operation, const Utf8Path& path, SharingWait wait = SharingWait::UpToASecond);

#else

inline int InjectedFault(Operation, const Utf8Path&, SharingWait = SharingWait::UpToASecond) { return 0; }

#endif

}  // namespace platform::faults
