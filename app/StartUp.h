// The start-up sequence: run log, edition cycle, edition and version, identity, system block.
#pragma once

namespace platform {
struct UserNotices;
}

namespace app {

// Runs once per process after AppFolder is set and before any window exists. It never ends in an
// error: a settings file that cannot be read gives its default, one that cannot be written stops
// the edition cycle, and either is shown through notices; log failures are shown once.
void RunStartUpSequence(const platform::UserNotices& notices);

}  // namespace app
