// A copy of the program's run-log writer for the concurrency tests: writes COUNT lines tagged TAG
// to FOLDER's record.log through the program's own OpenLog and WriteLog, and fails on any error.
// Usage: LogWriter FOLDER TAG COUNT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/AppFolder.h"
#include "log/RunLog.h"
#include "platform/FileError.h"
#include "platform/Module.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: LogWriter FOLDER TAG COUNT\n", stderr);
        return 64;
    }
    AppFolder = argv[1];
    if (AppFolder.back() != platform::kPathSeparator) AppFolder += platform::kPathSeparator;
    const int count = std::atoi(argv[3]);
    try {
        OpenLog("record.log");
        for (int i = 0; i < count; ++i) WriteLog(std::string(argv[2]) + " line " + std::to_string(i));
    } catch (const platform::FileError& error) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.what());
        return 1;
    }
    return 0;
}
