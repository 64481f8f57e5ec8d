// What the running copies share for their turns on a file: the named section's name and the words
// in it. FileTurn_win.cpp works on them; the test programs that plant a holder, or make the section
// before the program does, take them from here, so that they meet the program's own name and layout.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/TextEncoding.h"

namespace platform {

struct SharedTurn {
    // Who holds the turn, as HolderName names it; 0 when the turn is free. 64 bits, so that one
    // interlocked exchange takes the whole name.
    volatile LONG64 holder;
    // Counts up with every turn taken, so that a waiting copy tells a turn passed on (the copies are
    // busy) from one held all along (a copy stopped in it).
    volatile LONG taken;
};

// A process as the holder word names it: its id in the high half, its creation time folded to 32
// bits in the low half. Windows gives the id of a process that ended to a later one; the later one's
// creation time differs, so that it does not pass for the holder (unless its creation time agrees in
// all 32 bits: one chance in four billion). Never 0: no process has the id 0.
inline LONG64 HolderName(DWORD processId, const FILETIME& created)
{
    const uint32_t folded = created.dwLowDateTime ^ created.dwHighDateTime;
    return static_cast<LONG64>((uint64_t{processId} << 32) | folded);
}

inline DWORD HolderProcessId(LONG64 holder) { return static_cast<DWORD>(static_cast<uint64_t>(holder) >> 32); }

// The name of the section of the turns on the file at path, in the session's namespace; empty when
// the file's folder cannot be opened (then no line reaches the file either).
std::wstring TurnSectionName(const Utf8Path& path);

}  // namespace platform
