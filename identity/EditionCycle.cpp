// RunEditionCycle: the range lives in "Debug.ini"; it is advanced before "Data.ini" is written.
#include "identity/EditionCycle.h"

#include "settings/DataIni.h"
#include "settings/DebugIni.h"

void RunEditionCycle(const platform::Utf8Path& debugIniPath, const platform::Utf8Path& dataIniPath)
{
    settings::DebugIni debugIni(debugIniPath);
    if (!debugIni.StartDebug()) return;
    const int32_t from = debugIni.SoftIdFrom();
    const int32_t to = debugIni.SoftIdTo();
    if (from == 0 || to == 0 || from > to) return;
    // Advanced in 64 bits: from the top of the 32-bit range, a wrap round to its bottom would pass
    // the range check again and cycle on for ever; one above it reads as 0 and stops the cycle.
    debugIni.SetSoftIdFrom(int64_t{from} + 1);
    // Never 0: a zero bound stopped the cycle.
    settings::WriteEditionId(dataIniPath, settings::kDataIniSection, settings::kDataIniKey, from);
}
