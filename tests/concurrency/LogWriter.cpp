// A copy of the program's run-log writer for the concurrency tests: writes COUNT lines tagged TAG
// to FOLDER's record.log through the program's own OpenLog and WriteLog, and fails on any error.
// Usage: LogWriter FOLDER TAG COUNT [--trim-pause=SECONDS [--trim-hang]] [--line-pause=MS]
//                  [--turn-wait=MS]
//   FOLDER/TAG.started appears before the first line.
//   --line-pause: each line first waits MS milliseconds in its turn, as a slow line would;
//     FOLDER/TAG.inturn appears when the first such wait begins.
//   --turn-wait: how long one other copy may keep the turn before this one goes on without it.
//   --trim-pause: each trim first waits SECONDS while this copy holds the log, as on a slow disk;
//     FOLDER/TAG.trimming appears when the wait begins and FOLDER/TAG.paused when it is over.
//   --trim-hang: after the pause the trim never goes on, as in a copy stopped in a debugger, until
//     the copy is ended.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "log/RunLog.h"
#include "platform/AppFolder.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/Module.h"
#include "tests/support/RunLogTesting.h"

namespace {

int Usage()
{
    std::fputs("usage: LogWriter FOLDER TAG COUNT [--trim-pause=SECONDS [--trim-hang]] [--line-pause=MS] [--turn-wait=MS]\n",
               stderr);
    return 64;
}

void Mark(const std::string& tag, const char* what) { platform::CreateEmptyFileIfMissing(AppFolder.Plus(tag + what)); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 8) return Usage();
    const std::string tag = argv[2];
    int pauseSeconds = -1, linePause = -1, turnWait = -1;
    bool hang = false;
    for (int i = 4; i < argc; ++i) {
        if (std::strncmp(argv[i], "--trim-pause=", 13) == 0)
            pauseSeconds = std::atoi(argv[i] + 13);
        else if (std::strcmp(argv[i], "--trim-hang") == 0 && pauseSeconds >= 0)
            hang = true;
        else if (std::strncmp(argv[i], "--line-pause=", 13) == 0)
            linePause = std::atoi(argv[i] + 13);
        else if (std::strncmp(argv[i], "--turn-wait=", 12) == 0)
            turnWait = std::atoi(argv[i] + 12);
        else
            return Usage();
    }
    std::string folder = argv[1];
    if (folder.back() != platform::kPathSeparator) folder += platform::kPathSeparator;
    AppFolder = platform::Utf8Path(folder);
    if (pauseSeconds >= 0)
        SetBeforeTrimHook([&tag, pauseSeconds, hang] {
            Mark(tag, ".trimming");
            Sleep(static_cast<DWORD>(pauseSeconds) * 1000);
            Mark(tag, ".paused");
            while (hang) Sleep(INFINITE);
        });
    if (linePause >= 0)
        SetInTurnHook([&tag, linePause] {
            Mark(tag, ".inturn");
            Sleep(static_cast<DWORD>(linePause));
        });
    if (turnWait >= 0) SetTurnWait(static_cast<uint32_t>(turnWait));
    const int count = std::atoi(argv[3]);
    try {
        OpenLog("record.log");
        Mark(tag, ".started");
        for (int i = 0; i < count; ++i) WriteLog(tag + " line " + std::to_string(i));
    } catch (const platform::FileError& error) {
        std::fprintf(stderr, "%s: %s\n", tag.c_str(), error.what());
        return 1;
    }
    return 0;
}
