// The native build has no Windows regional settings: it uses the program's defaults.
#include "platform/Locale.h"

namespace platform {

LocaleSettings ReadUserLocaleSettings() { return LocaleSettings{}; }

}  // namespace platform
