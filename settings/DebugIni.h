// "Debug.ini", the development switch of the edition cycle: its name, its [Control] keys and their
// defaults. The file is loaded once, when the object is made, and rewritten whole by the one write.
#pragma once

#include <cstdint>

#include "platform/TextEncoding.h"
#include "settings/IniFiles32.h"

namespace settings {

inline constexpr const char* kDebugIniName = "Debug.ini";

class DebugIni {
public:
    // Raises platform::FileError when the file exists but cannot be read; a missing file reads as off.
    explicit DebugIni(const platform::Utf8Path& debugIniPath);

    // [Control] StartDebug: the cycle runs only when it is on; off when missing.
    bool StartDebug() const;
    // [Control] SoftIdFrom and SoftIdTo, the range of identifiers still to cycle through; 0 when missing.
    int32_t SoftIdFrom() const;
    int32_t SoftIdTo() const;

    // Rewrites SoftIdFrom in decimal. It takes one above the top of the 32-bit range too: stored as
    // its decimal text, that reads back as no number, hence 0, which keeps the cycle stopped.
    // Raises platform::FileError.
    void SetSoftIdFrom(int64_t identifier);

private:
    TIniFile32 file_;
};

}  // namespace settings
