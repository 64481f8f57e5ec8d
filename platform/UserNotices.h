// The seam through which start-up and identity reach the window layer: the error box and the quit
// request. The entry fills it from the window layer, so no lower layer includes a window header.
#pragma once

#include <functional>
#include <string>

namespace platform {

struct UserNotices {
    // A modal error box (title "Error", error icon, one "OK" button); returns once it is dismissed.
    std::function<void(const std::string& text)> showError;
    // Queues the application's quit request and returns at once.
    std::function<void()> requestTermination;
};

}  // namespace platform
