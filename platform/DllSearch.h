// Where the process may load DLLs from: the system folder only, never the executable's own folder
// (a Downloads folder, say, where another file could be planted beside the program).
#pragma once

namespace platform {

// Called first thing at start-up, before anything can load a DLL by name.
void RestrictDllSearchToSystemFolder();

}  // namespace platform
