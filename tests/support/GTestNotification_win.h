// GoogleTest's Notification over a Win32 event, for the Windows builds: the win32 thread model of
// their compilers (GCC 12) has no std::mutex or std::condition_variable, and GoogleTest needs them
// only for this class. Included before GoogleTest's own headers, with GTEST_HAS_NOTIFICATION_ set.
#pragma once

#include <windows.h>

namespace testing::internal {

class Notification {
public:
    Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;
    ~Notification()
    {
        if (event_) CloseHandle(event_);
    }

    void Notify() { SetEvent(event_); }
    void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};

}  // namespace testing::internal
