// The run log's trim against GNU tail and against the whole-file form, as whole processes on the
// same files, with each process's peak memory.
//
//   LogTrimBench trim FILE      trims FILE to its newest 2,000 lines as WriteLog does (one process)
//   LogTrimBench simple FILE    the same through the whole-file form: read all, keep, write back
//   LogTrimBench parts FILE     the trim's own work and the file system's truncation, timed apart
//   LogTrimBench run DIR RUNS SIZE[:RUNS[:WHOLE_FILE_RUNS]]...
//                               for each SIZE a log of at least SIZE bytes plus one appended line
//                               (made once as DIR/log-SIZE.log), then RUNS rounds of: a fresh copy,
//                               "tail -n 2000 COPY > OUT" and the trim of the copy; a fresh copy,
//                               tail again and OUT renamed over the copy (the trim's outcome); and
//                               in the first WHOLE_FILE_RUNS rounds the whole-file form on a fresh
//                               copy; in the first three the trim in parts on a fresh copy; prints
//                               the result rows
//
// Copying is not timed; each copy is flushed to disk first so that no write-back of it overlaps a
// timed run. The trim and the whole-file form report their own peak memory. The log lines end in
// CR LF, so tail's output is byte for byte the trimmed file; the first round checks that.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "log/LogTrim.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "tests/support/FileReading.h"
#include "tests/support/LogTrimReference.h"

extern char** environ;

namespace {

// Prints this process's peak resident memory in KiB. The kernel's VmHWM counts this program's own
// memory only; the ru_maxrss of a process started by posix_spawn also counts its parent's before
// the exec.
void PrintPeakMemory()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) std::fputs(line + 6, stdout);
    if (status) std::fclose(status);
}

// The trim exactly as WriteLog runs it on the open log.
int TrimOnce(const std::string& path)
{
    {
        platform::File file = platform::File::OpenShared(platform::Utf8Path(path), platform::FileAccess::ReadWrite);
        runlog::TrimFileToNewestLines(file, runlog::LogKeepLines);
    }
    PrintPeakMemory();
    return 0;
}

// The trim's two halves timed apart within the process, in TrimFileToNewestLines's own steps:
// finding the newest lines and writing them at the start, then cutting the file after them. Prints
// both times in seconds.
int TrimInParts(const std::string& path)
{
    platform::File file = platform::File::OpenShared(platform::Utf8Path(path), platform::FileAccess::ReadWrite);
    std::string kept;
    const double rewrite = bench::TimeSeconds([&] {
        kept = runlog::NewestLinesText(file.Size(), runlog::LogKeepLines,
                                       [&file](uint64_t offset, size_t count) { return file.ReadAt(offset, count); });
        file.WriteAt(0, kept);
    });
    const double cut = bench::TimeSeconds([&] { file.Truncate(kept.size()); });
    std::printf("%.9f %.9f\n", rewrite, cut);
    return 0;
}

// The whole-file form: every byte read into memory, split into lines, the newest kept, written back.
int SimpleOnce(const std::string& path)
{
    {
        platform::File file = platform::File::OpenShared(platform::Utf8Path(path), platform::FileAccess::ReadWrite);
        const std::string kept = runlog::NewestLinesSimple(ReadAll(file), runlog::LogKeepLines);
        file.WriteAt(0, kept);
        file.Truncate(kept.size());
    }
    PrintPeakMemory();
    return 0;
}

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "LogTrimBench: %s\n", what.c_str());
    std::exit(1);
}

std::string WithThousands(uint64_t value)
{
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

uint64_t FileSize(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
}

std::string FileBytes(const std::string& path)
{
    const platform::File file = platform::File::OpenShared(platform::Utf8Path(path), platform::FileAccess::Read);
    return ReadAll(file);
}

// Log lines as the program writes them: date, time, four blanks, the message, CR LF.
void GenerateLog(const std::string& path, uint64_t size)
{
    static const char* const kMessages[] = {
        "----------------Start Run Software.----------------",
        "Load Software Number",
        "Software Name: Quenlar Pro",
        "Version: 1.0.0",
        "OS: Windows 10 (10.0.19045)",
        "Memory: 16384 MB, 9120 MB free",
        "Website: https://www.example.com/",
        "FormCreate",
        "FormShow",
    };
    const std::string temporary = path + ".part";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) Fail("cannot create " + temporary);
    std::vector<char> buffer(1 << 22);
    std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
    uint64_t written = 0;
    char line[160];
    // One line more once the size is reached: the line WriteLog appends before it trims.
    for (uint64_t n = 0;; ++n) {
        const bool appended = written >= size;
        const unsigned seconds = static_cast<unsigned>(n % 86400);
        const int length = std::snprintf(line, sizeof line, "%u/%u/2026 %02u:%02u:%02u    %s\r\n", 1 + unsigned(n / 86400 % 28),
                                         1 + unsigned(n / (86400 * 28) % 12), seconds / 3600, seconds / 60 % 60, seconds % 60,
                                         appended ? "FormShow" : kMessages[n % (sizeof kMessages / sizeof *kMessages)]);
        if (std::fwrite(line, 1, static_cast<size_t>(length), out) != static_cast<size_t>(length))
            Fail("cannot write " + temporary);
        written += static_cast<uint64_t>(length);
        if (appended) break;
    }
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) Fail("cannot write " + path);
}

// A fresh copy of the log, on disk before any timed run starts.
void CopyFresh(const std::string& from, const std::string& to)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0) Fail("cannot copy " + from);
    for (;;) {
        const ssize_t copied = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (copied < 0) Fail("cannot copy " + from + ": " + std::strerror(errno));
        if (copied == 0) break;
    }
    if (fsync(out) != 0) Fail("cannot flush " + to);
    close(in);
    close(out);
    usleep(100'000);  // lets the disk finish what the flush started (this file system discards freed blocks)
}

struct ProcessRun {
    double seconds = 0;
    long peakKibibytes = 0;
};

// Starts a program with its standard output going to a file; the time runs from the start request
// to its end.
ProcessRun RunProcess(const std::vector<std::string>& arguments, const std::string& outputPath)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    ProcessRun run;
    const bench::Clock::time_point start = bench::Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) Fail("cannot start " + arguments[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) Fail("cannot wait for " + arguments[0]);
    run.seconds = bench::SecondsSince(start);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail(arguments[0] + " " + arguments[1] + " failed");
    return run;
}

// A trim or whole-file run of this program, with the peak memory it reported.
ProcessRun RunOurs(const std::string& program, const std::string& mode, const std::string& log, const std::string& report)
{
    ProcessRun run = RunProcess({program, mode, log}, report);
    run.peakKibibytes = std::atol(FileBytes(report).c_str());
    if (run.peakKibibytes <= 0) Fail("no peak memory from " + mode);
    return run;
}

struct SizeResult {
    uint64_t bytes = 0;
    double trim = 0, tail = 0, tailReplacing = 0, release = 0, simple = 0;
    double ownWork = 0, truncation = 0;  // the trim's two halves, within its process
    long trimPeak = 0, simplePeak = 0;
    int simpleRuns = 0;
};

std::string ThisProgram()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) Fail("cannot find this program");
    return std::string(path, static_cast<size_t>(length));
}

SizeResult MeasureSize(const std::string& directory, uint64_t size, int runs, int simpleRuns)
{
    const std::string log = directory + "/log-" + std::to_string(size) + ".log";
    if (FileSize(log) <= size) GenerateLog(log, size);
    const std::string work = directory + "/work.log";
    const std::string tailOut = directory + "/tail.out";
    const std::string program = ThisProgram();
    const std::string report = directory + "/peak.txt";

    SizeResult result;
    result.bytes = FileSize(log);
    result.simpleRuns = simpleRuns;
    std::vector<double> trims, tails, replacings, releases, simples, trimPeaks, simplePeaks, ownWorks, truncations;
    std::string expected;
    for (int run = 0; run < runs; ++run) {
        // tail, then the trim, on one fresh copy; tail leaves it as it was.
        CopyFresh(log, work);
        tails.push_back(RunProcess({"/usr/bin/tail", "-n", "2000", work}, tailOut).seconds);
        const ProcessRun trim = RunOurs(program, "trim", work, report);
        trims.push_back(trim.seconds);
        trimPeaks.push_back(static_cast<double>(trim.peakKibibytes));
        if (run == 0) {
            expected = FileBytes(tailOut);
            if (FileBytes(work) != expected) Fail("the trim of " + log + " differs from tail's output");
        }

        // tail with the same outcome as the trim: its output put in the log's place. The rename
        // releases the old file's blocks, as the trim's truncation does.
        CopyFresh(log, work);
        const double tailed = RunProcess({"/usr/bin/tail", "-n", "2000", work}, tailOut).seconds;
        const double renamed = bench::TimeSeconds([&] {
            if (std::rename(tailOut.c_str(), work.c_str()) != 0) Fail("cannot rename " + tailOut);
        });
        replacings.push_back(tailed + renamed);
        releases.push_back(renamed);

        if (run < 3) {
            CopyFresh(log, work);
            RunProcess({program, "parts", work}, report);
            double ownWork = 0, truncation = 0;
            if (std::sscanf(FileBytes(report).c_str(), "%lf %lf", &ownWork, &truncation) != 2) Fail("no times from parts");
            ownWorks.push_back(ownWork);
            truncations.push_back(truncation);
        }

        if (run >= simpleRuns) continue;
        CopyFresh(log, work);
        const ProcessRun simple = RunOurs(program, "simple", work, report);
        simples.push_back(simple.seconds);
        simplePeaks.push_back(static_cast<double>(simple.peakKibibytes));
        if (run == 0 && FileBytes(work) != expected) Fail("the whole-file trim of " + log + " differs from tail's output");
    }
    std::remove(work.c_str());
    std::remove(tailOut.c_str());
    std::remove(report.c_str());
    result.trim = bench::Median(trims);
    result.tail = bench::Median(tails);
    result.tailReplacing = bench::Median(replacings);
    result.release = bench::Median(releases);
    result.trimPeak = static_cast<long>(bench::Median(trimPeaks));
    result.simple = bench::Median(simples);
    result.simplePeak = static_cast<long>(bench::Median(simplePeaks));
    result.ownWork = bench::Median(ownWorks);
    result.truncation = bench::Median(truncations);
    return result;
}

int Run(int argc, char** argv)
{
    if (argc < 5) Fail("usage: LogTrimBench run DIR RUNS SIZE[:RUNS[:WHOLE_FILE_RUNS]]...");
    const std::string directory = argv[2];
    const int defaultRuns = std::atoi(argv[3]);
    std::vector<SizeResult> results;
    for (int i = 4; i < argc; ++i) {
        char* rest = nullptr;
        const uint64_t size = std::strtoull(argv[i], &rest, 10);
        const int runs = *rest == ':' ? static_cast<int>(std::strtol(rest + 1, &rest, 10)) : defaultRuns;
        const int simpleRuns = *rest == ':' ? static_cast<int>(std::strtol(rest + 1, &rest, 10)) : runs;
        const SizeResult result = MeasureSize(directory, size, runs, simpleRuns);
        results.push_back(result);
        const std::string log = WithThousands(result.bytes) + " B log";
        // tail leaves the log as it was and writes only the newest lines: a floor, not a peer of the
        // same work (the next row is), so it carries no goal.
        bench::PrintTimeInfoRow("Log trim, " + log + " (native, process)", result.trim, "tail -n 2000 > OUT", result.tail);
        bench::PrintTimeRow("Log trim, " + log + ", same outcome", result.trim, "tail, OUT renamed over the log",
                            result.tailReplacing, 1.5, "<= 1.5x");
        if (result.simpleRuns > 0)
            bench::PrintTimeRow("Log trim vs whole-file form, " + log, result.trim, "whole file", result.simple, 1.0, "faster",
                                true);
        else
            bench::PrintRow("Log trim vs whole-file form, " + log, bench::FormatSeconds(result.trim), "whole file: skipped", "-",
                            "faster", false);
        std::printf(
            "INFO\t%s: within the trim's process, finding and writing the newest lines %s, truncating the file %s; "
            "releasing the old blocks by the rename %s; peak memory %s (whole-file form %s)\n",
            log.c_str(), bench::FormatSeconds(result.ownWork).c_str(), bench::FormatSeconds(result.truncation).c_str(),
            bench::FormatSeconds(result.release).c_str(), bench::FormatKibibytes(result.trimPeak).c_str(),
            result.simpleRuns ? bench::FormatKibibytes(result.simplePeak).c_str() : "not run");
    }
    if (results.size() >= 2) {
        const SizeResult& small = results.front();
        const SizeResult& large = results.back();
        const std::string span = WithThousands(large.bytes) + " B vs " + WithThousands(small.bytes) + " B";
        // The whole process's time includes the file system freeing the old blocks, which grows with
        // the log: information; the trim's own work below is the figure that must stay flat.
        bench::PrintTimeInfoRow("Log trim time: " + span, large.trim, "smaller log", small.trim);
        bench::PrintTimeRow("Log trim's own work (in-process, less the truncation), flat: " + span, large.ownWork, "smaller log",
                            small.ownWork, 1.25, "<= 1.25x");
        const long growth = large.trimPeak - small.trimPeak;
        bench::PrintRow("Log trim peak memory, " + span, bench::FormatKibibytes(large.trimPeak),
                        "smaller log: " + bench::FormatKibibytes(small.trimPeak),
                        bench::FormatRatio(static_cast<double>(large.trimPeak) / static_cast<double>(small.trimPeak)) + " (+" +
                            std::to_string(growth) + " KiB)",
                        "+ < 1 MiB", growth < 1024);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "trim" && argc == 3) return TrimOnce(argv[2]);
        if (mode == "simple" && argc == 3) return SimpleOnce(argv[2]);
        if (mode == "parts" && argc == 3) return TrimInParts(argv[2]);
        if (mode == "run") return Run(argc, argv);
        Fail("usage: LogTrimBench trim FILE | simple FILE | parts FILE | run DIR RUNS SIZE[:RUNS[:WHOLE_FILE_RUNS]]...");
    } catch (const platform::FileError& error) {
        Fail(error.what());
    }
}
