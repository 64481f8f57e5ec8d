// TIniFile32 loading a 10,000-line settings file and making 100 reads of it, against Windows' own
// GetPrivateProfileStringA making the same 100 reads of the same file. Windows keeps a parsed copy
// of a recently read file, so its reads are measured twice: after the documented flush of that copy
// (WritePrivateProfileStringA with no section, key or value; not timed), so that it loads the file
// as TIniFile32 does, and with its copy kept. In one process, alternating, one sample per 100 reads.
//
//   IniReadBench [SAMPLES]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/IniSample.h"
#include "platform/AppFolder.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "settings/IniFiles32.h"

namespace {

using Queries = std::vector<bench::IniQuery>;

size_t ReadOurs(const platform::Utf8Path& path, const Queries& queries, std::vector<std::string>* values = nullptr)
{
    const TIniFile32 ini(path);
    size_t bytes = 0;
    for (const auto& query : queries) {
        const std::string value = ini.ReadString(query.section, query.key, "");
        bytes += value.size();
        if (values) values->push_back(value);
    }
    return bytes;
}

// The peer is the A call; the bench's folder is ASCII, which UTF-8 and every ANSI code page share.
size_t ReadWindows(const platform::Utf8Path& path, const Queries& queries, std::vector<std::string>* values = nullptr)
{
    char buffer[512];
    size_t bytes = 0;
    for (const auto& query : queries) {
        const DWORD length =
            GetPrivateProfileStringA(query.section.c_str(), query.key.c_str(), "", buffer, sizeof buffer, path.Utf8().c_str());
        bytes += length;
        if (values) values->emplace_back(buffer, length);
    }
    return bytes;
}

void FlushWindowsCopy(const platform::Utf8Path& path)
{
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.Utf8().c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const int samples = argc > 1 ? std::atoi(argv[1]) : 31;
    try {
        const platform::Utf8Path path = GetAppFolder().Plus("IniReadBench.ini");
        platform::File::CreateExclusive(path).WriteAt(0, bench::SampleIniText());
        const Queries queries = bench::SampleQueries();

        // Both readers give the same 100 answers, the missing ones empty.
        std::vector<std::string> ours, windows;
        ReadOurs(path, queries, &ours);
        FlushWindowsCopy(path);
        ReadWindows(path, queries, &windows);
        size_t missing = 0;
        for (size_t i = 0; i < queries.size(); ++i) {
            if (ours[i] != windows[i]) {
                std::fprintf(stderr, "IniReadBench: [%s] %s reads \"%s\" here, \"%s\" from Windows\n", queries[i].section.c_str(),
                             queries[i].key.c_str(), ours[i].c_str(), windows[i].c_str());
                return 1;
            }
            missing += ours[i].empty();
        }
        if (missing == 0 || missing == queries.size()) {
            std::fprintf(stderr, "IniReadBench: %zu of the reads found nothing\n", missing);
            return 1;
        }

        std::vector<double> oursTimes, coldTimes, warmTimes;
        for (int sample = 0; sample < samples; ++sample) {
            const auto timeOurs = [&] {
                oursTimes.push_back(bench::TimeSeconds([&] { bench::KeepAlive(ReadOurs(path, queries)); }));
            };
            const auto timeCold = [&] {
                FlushWindowsCopy(path);
                coldTimes.push_back(bench::TimeSeconds([&] { bench::KeepAlive(ReadWindows(path, queries)); }));
            };
            const auto timeWarm = [&] {
                ReadWindows(path, {queries.front()});  // Windows' copy of this file, loaded
                warmTimes.push_back(bench::TimeSeconds([&] { bench::KeepAlive(ReadWindows(path, queries)); }));
            };
            switch (sample % 3) {
            case 0:
                timeOurs();
                timeCold();
                timeWarm();
                break;
            case 1:
                timeCold();
                timeWarm();
                timeOurs();
                break;
            default:
                timeWarm();
                timeOurs();
                timeCold();
                break;
            }
        }
        DeleteFileA(path.Utf8().c_str());
        const double oursMedian = bench::Median(oursTimes);
        bench::PrintTimeRow("INI load + 100 ReadString, 10,000 lines (wine64)", oursMedian, "GetPrivateProfileStringA x100",
                            bench::Median(coldTimes), 1.0, "faster", true);
        bench::PrintTimeRow("INI load + 100 ReadString vs Windows' kept copy (wine64)", oursMedian,
                            "GetPrivateProfileStringA x100, file kept", bench::Median(warmTimes), 1.0, "faster", true);
    } catch (const platform::FileError& error) {
        std::fprintf(stderr, "IniReadBench: %s\n", error.what());
        return 1;
    }
    return 0;
}
