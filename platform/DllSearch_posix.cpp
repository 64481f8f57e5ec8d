// The native build loads no libraries by name.
#include "platform/DllSearch.h"

namespace platform {

void RestrictDllSearchToSystemFolder() {}

}  // namespace platform
