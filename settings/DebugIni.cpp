// The keys of "Debug.ini" over TIniFile32.
#include "settings/DebugIni.h"

#include <string>

namespace settings {

namespace {

// Reads and writes the keys through one TIniFile32 member that the getters and the setter share,
// each getter supplying its own default.
constexpr const char* kSection = "Control";

}  // namespace

DebugIni::DebugIni(const platform::Utf8Path& debugIniPath) : file_(debugIniPath) {}

bool DebugIni::StartDebug() const { return file_.ReadBool(kSection, "StartDebug", false); }
int32_t DebugIni::SoftIdFrom() const { return file_.ReadInteger(kSection, "SoftIdFrom", 0); }
int32_t DebugIni::SoftIdTo() const { return file_.ReadInteger(kSection, "SoftIdTo", 0); }

// The 64-bit to_string keeps 2147483648 whole, where int32_t could not hold it.
void DebugIni::SetSoftIdFrom(int64_t identifier) { file_.WriteString(kSection, "SoftIdFrom", std::to_string(identifier)); }

}  // namespace settings
