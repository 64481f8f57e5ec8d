// One WriteLog line on a run log of 1 MB against the floor of any append that keeps the program's
// sharing: one CreateFileA (same access, FILE_SHARE_READ), one WriteFile of the same bytes at the end
// of the file, one CloseHandle. Both in one process, in alternating batches; each file is put back
// to its 1 MB between batches (not timed).
//
//   WriteLogBench [ROUNDS] [CALLS_PER_ROUND]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "log/LogLine.h"
#include "log/RunLog.h"
#include "platform/AppFolder.h"
#include "platform/Clock.h"
#include "platform/FileError.h"
#include "platform/Locale.h"

namespace {

constexpr uint64_t kLogBytes = 1'000'000;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "WriteLogBench: %s\n", what.c_str());
    std::exit(1);
}

uint64_t SizeOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) Fail("no file " + path);
    return (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// The log as a long use leaves it: 1 MB of the program's lines.
void WriteMegabyteLog(const std::string& path, const std::string& line)
{
    std::string text;
    while (text.size() + line.size() <= kLogBytes) text += line;
    text.resize(kLogBytes, '.');
    text.replace(text.size() - 2, 2, "\r\n");
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file == INVALID_HANDLE_VALUE || !WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size())
        Fail("cannot write " + path);
    CloseHandle(file);
}

void CutBackTo(const std::string& path, uint64_t size)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    if (file == INVALID_HANDLE_VALUE || !SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file))
        Fail("cannot cut back " + path);
    CloseHandle(file);
}

// The floor: open for writing at the end with the log's own access and sharing, write, close.
void AppendFloor(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("cannot open " + path);
    OVERLAPPED atEnd{};
    atEnd.Offset = 0xFFFFFFFF;  // with OffsetHigh the same: write at the end of the file
    atEnd.OffsetHigh = 0xFFFFFFFF;
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &atEnd) || written != bytes.size())
        Fail("cannot append to " + path);
    CloseHandle(file);
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    const int calls = argc > 2 ? std::atoi(argv[2]) : 150;
    const std::string message = "Load Software Number";
    try {
        AppFolder = GetAppFolder();
        const std::string logName = "WriteLogBench.log";
        // The floor's peer is the A call: the bench's folder is ASCII, the same in UTF-8 and ANSI.
        const std::string logPath = AppFolder.Plus(logName).Utf8();
        const std::string floorPath = AppFolder.Plus("WriteLogFloor.log").Utf8();
        // The same bytes WriteLog writes for the message (the date and time are of this second).
        const std::string line =
            runlog::FormatLogLine(platform::CurrentLocalTime(), platform::ReadUserLocaleSettings(), message) + "\r\n";
        WriteMegabyteLog(logPath, line);
        WriteMegabyteLog(floorPath, line);
        OpenLog(logName);
        WriteLog(message);  // the process's one reading of the locale settings, before any timing
        CutBackTo(logPath, kLogBytes);

        std::vector<double> ours, floor;
        for (int round = 0; round < rounds; ++round) {
            const auto timeOurs = [&] {
                ours.push_back(bench::TimeSeconds([&] {
                                   for (int i = 0; i < calls; ++i) WriteLog(message);
                               }) /
                               calls);
                // Each call appended one line of the message (the clock may have moved the width by a digit).
                const uint64_t grown = SizeOf(logPath) - kLogBytes;
                if (grown + calls < line.size() * calls || grown > (line.size() + 1) * calls)
                    Fail("WriteLog wrote unexpected bytes");
                CutBackTo(logPath, kLogBytes);
            };
            const auto timeFloor = [&] {
                floor.push_back(bench::TimeSeconds([&] {
                                    for (int i = 0; i < calls; ++i) AppendFloor(floorPath, line);
                                }) /
                                calls);
                if (SizeOf(floorPath) != kLogBytes + line.size() * calls) Fail("the floor did not append at the end");
                CutBackTo(floorPath, kLogBytes);
            };
            if (round % 2) {
                timeOurs();
                timeFloor();
            } else {
                timeFloor();
                timeOurs();
            }
        }
        DeleteFileA(logPath.c_str());
        DeleteFileA(floorPath.c_str());
        bench::PrintTimeRow("WriteLog, one line on a 1 MB log (wine64, per call)", bench::Median(ours),
                            "CreateFileA+WriteFile+CloseHandle", bench::Median(floor), 1.3, "<= 1.3x");
    } catch (const platform::FileError& error) {
        Fail(error.what());
    }
    return 0;
}
