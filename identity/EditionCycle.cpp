// RunEditionCycle: the range lives in "Debug.ini"; it is advanced before "Data.ini" is written.
#include "identity/EditionCycle.h"

#include "settings/DataIni.h"
#include "settings/DebugIni.h"
#include "settings/EditionIdCode.h"

void RunEditionCycle(const platform::Utf8Path& debugIniPath, const platform::Utf8Path& dataIniPath)
{
    settings::DebugIni debugIni(debugIniPath);
    if (!debugIni.StartDebug()) return;
    const int32_t from = debugIni.SoftIdFrom();
    const int32_t to = debugIni.SoftIdTo();
    if (from == 0 || to == 0 || from > to) return;
    // Advanced in the stored value's own 32-bit arithmetic, without signed overflow.
    debugIni.SetSoftIdFrom(static_cast<int32_t>(static_cast<uint32_t>(from) + 1u));
    settings::WriteEditionId(dataIniPath, from, settings::RandomNoise());  // never 0: a zero bound stopped the cycle
}
