// RunEditionCycle: the range lives in "Debug.ini" [Control]; it is advanced before "Data.ini" is written.
#include "identity/EditionCycle.h"

#include "settings/DataIni.h"
#include "settings/EditionIdCode.h"
#include "settings/IniFiles32.h"

void RunEditionCycle(const std::string& debugIniPath, const std::string& dataIniPath)
{
    TIniFile32 debugIni(debugIniPath);
    if (!debugIni.ReadBool("Control", "StartDebug", false)) return;
    const int32_t from = debugIni.ReadInteger("Control", "SoftIdFrom", 0);
    const int32_t to = debugIni.ReadInteger("Control", "SoftIdTo", 0);
    if (from == 0 || to == 0 || from > to) return;
    // Advanced in the stored value's own 32-bit arithmetic, without signed overflow.
    debugIni.WriteInteger("Control", "SoftIdFrom", static_cast<int32_t>(static_cast<uint32_t>(from) + 1u));
    settings::StoreEditionId(dataIniPath, from, settings::RandomNoise());  // never 0: a zero bound stopped the cycle
}
