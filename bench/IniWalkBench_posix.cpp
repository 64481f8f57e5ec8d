// Loading a 10,000-line settings file and visiting every entry: TIniFile32 (the load, then every
// line's key and value by the store's own line rules) against the inih library's ini_parse with a
// handler that counts. Both in one process, alternating, each sample one load of the file.
//
//   IniWalkBench DIR [SAMPLES]
#include <ini.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/IniSample.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "settings/IniFiles32.h"
#include "settings/IniText.h"

namespace {

// The byte total covers keys and values; it serves both to compare the two parsers and as the
// result that KeepAlive consumes.
struct Walk {
    size_t entries = 0;
    size_t bytes = 0;
};

Walk WalkOurs(const std::string& path)
{
    // The file is loaded inside the walk, so every timed sample includes the load, as ini_parse's
    // does.
    const TIniFile32 ini{platform::Utf8Path(path)};
    Walk walk;
    for (const std::string& line : ini.Lines()) {
        const std::string_view key = settings::KeyOfLine(line);
        const std::string_view value = settings::ValueOfLine(line, key);
        // Headers and blank lines must come out with an empty value here for the count to match.
        // An entry with nothing after its "=" would be skipped too, but the sample has none.
        if (value.empty()) continue;
        ++walk.entries;
        walk.bytes += key.size() + value.size();
    }
    return walk;
}

// The handler inih calls for each entry; user is the Walk passed to ini_parse, and the unnamed
// parameter is the section. A nonzero return tells inih that the entry was accepted.
int CountEntry(void* user, const char*, const char* name, const char* value)
{
    Walk& walk = *static_cast<Walk*>(user);
    ++walk.entries;
    walk.bytes += std::char_traits<char>::length(name) + std::char_traits<char>::length(value);
    return 1;
}

Walk WalkInih(const std::string& path)
{
    Walk walk;
    // Zero means the whole file was parsed; a file that cannot be opened and a line in error both
    // give another value.
    if (ini_parse(path.c_str(), CountEntry, &walk) != 0) {
        std::fprintf(stderr, "IniWalkBench: inih cannot parse %s\n", path.c_str());
        std::exit(1);
    }
    return walk;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: IniWalkBench DIR [SAMPLES]\n");
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/IniWalkBench.ini";
    const int samples = argc > 2 ? std::atoi(argv[2]) : 41;
    try {
        platform::File::CreateExclusive(platform::Utf8Path(path)).WriteAt(0, bench::SampleIniText());

        // Both see the same entries: every key of every section.
        const Walk ours = WalkOurs(path);
        const Walk theirs = WalkInih(path);
        // 400 sections of 23 keys make 9,200 entries; the other 800 of the 10,000 lines are
        // headers and blanks.
        const size_t expected = size_t{bench::kIniSections} * bench::kIniKeysPerSection;
        // Equal counts alone would not show that one parser kept the blanks around " = " and the
        // other dropped them; the byte totals do.
        if (ours.entries != expected || theirs.entries != expected || ours.bytes != theirs.bytes) {
            std::fprintf(stderr, "IniWalkBench: the walks differ (%zu/%zu entries, %zu/%zu bytes)\n", ours.entries,
                         theirs.entries, ours.bytes, theirs.bytes);
            return 1;
        }

        std::vector<double> oursTimes, inihTimes;
        for (int sample = 0; sample < samples; ++sample) {
            const auto timeOurs = [&] {
                oursTimes.push_back(bench::TimeSeconds([&] { bench::KeepAlive(WalkOurs(path).bytes); }));
            };
            const auto timeInih = [&] {
                inihTimes.push_back(bench::TimeSeconds([&] { bench::KeepAlive(WalkInih(path).bytes); }));
            };
            // The order alternates so that neither parser always runs second on a file just read:
            // of the default 41 samples, inih goes first in the 21 even ones.
            if (sample % 2) {
                timeOurs();
                timeInih();
            } else {
                timeInih();
                timeOurs();
            }
        }
        std::remove(path.c_str());
        // A ratio of exactly 1.0 meets this goal, since the strict comparison is not asked for.
        bench::PrintTimeRow("INI load + walk of every entry, 10,000 lines (native)", bench::Median(oursTimes), "inih ini_parse",
                            bench::Median(inihTimes), 1.0, "<= 1.0x");
    } catch (const platform::FileError& error) {
        std::fprintf(stderr, "IniWalkBench: %s\n", error.what());
        return 1;
    }
    return 0;
}
