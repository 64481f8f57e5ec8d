// Every file operation of a start fails in turn, through the fault-injecting build of the native
// platform layer. For every N the start completes, shows at most one box per file, leaves every
// settings file whole (old or new), and keeps every log line written before the failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>

#include "../TempFolder.h"
#include "app/StartUp.h"
#include "base/Lines.h"
#include "identity/ProductIdentity.h"
#include "log/LogTrim.h"
#include "log/RunLog.h"
#include "platform/AppFolder.h"
#include "platform/FaultInjection.h"
#include "platform/FileError.h"
#include "platform/UserNotices.h"
#include "settings/EditionIdCode.h"
#include "settings/IniFiles32.h"
#include "tests/support/RunLogTesting.h"

namespace faults = platform::faults;

namespace {

// The errors a real disk gives; EBUSY stands for the sharing violation the native build lacks.
constexpr int kDiskErrors[] = {EACCES, ENOSPC, EBUSY};

const char* const kSettingsFiles[] = {"Data.ini", "Debug.ini", "Version.ini"};

std::string StoredId(int32_t id) { return "[Software]\r\nId=" + settings::EncodeDigits(id) + "4711\r\n"; }

// numbered old log lines in the program's own layout, CR LF after each; with loneBreaks, LF and CR
// in turn, as another program's editor may have left them
std::string OldLog(size_t lines, size_t width, bool loneBreaks = false)
{
    std::string log;
    for (size_t i = 0; i < lines; ++i) {
        std::string line = "12/14/2021 3:07:09 PM    old " + std::to_string(i) + " ";
        line.append(width > line.size() ? width - line.size() : 0, 'x');
        log += line + (!loneBreaks ? "\r\n" : i % 2 ? "\r" : "\n");
    }
    return log;
}

// A stored identifier with its random noise digits masked: what "the intended new content" fixes.
std::optional<std::string> WithoutNoise(const std::optional<std::string>& file)
{
    if (!file) return file;
    return std::regex_replace(*file, std::regex("(Id=[a-z]{8})[0-9]+"), "$1#");
}

struct Scenario {
    const char* name;
    std::map<std::string, std::string> files;  // the folder before the start
};

struct Outcome {
    std::map<std::string, std::optional<std::string>> files;  // settings files afterwards, nullopt: absent
    std::string log;
    std::vector<std::string> logLines;  // split once: the logs over the limit are large
    std::vector<std::string> boxes;
    bool completed = false;
};

// Which N of a fault loop one test runs: those with (N - 1) % count == index.
struct Shard {
    unsigned index;
    unsigned count;
};

class FaultLoop : public ::testing::Test {
protected:
    ~FaultLoop() override
    {
        faults::Reset();
        ResetRunLogState();
        AppFolder = {};
    }

    // One start in a fresh folder, failing operation failAt (0: none).
    Outcome Start(const Scenario& scenario, uint64_t failAt, int error)
    {
        TempFolder folder;
        for (const auto& [name, bytes] : scenario.files) WriteFileBytes(folder.File(name), bytes);
        ResetRunLogState();
        AppFolder = folder.Path();
        EditionId = 0;
        ProductIdentity = {};
        Outcome outcome;
        platform::UserNotices notices{[&outcome](const std::string& text) { outcome.boxes.push_back(text); }, [] {}};
        faults::FailNth(failAt, error);
        try {
            app::RunStartUpSequence(notices);
            runlog::WriteLogOrReport("FormCreate");  // the main window's two lines, as the entry's next steps
            runlog::WriteLogOrReport("FormShow");
            outcome.completed = true;
        } catch (...) {
        }
        operations_ = faults::Trace().size();
        tracedOperations_ = faults::Trace();
        faults::Reset();
        for (const char* name : kSettingsFiles)
            outcome.files[name] = PathExists(folder.File(name)) ? std::optional(ReadFileBytes(folder.File(name))) : std::nullopt;
        outcome.log = ReadFileBytes(folder.File("record.log"));
        outcome.logLines = base::SplitLines(outcome.log);
        return outcome;
    }

    static std::optional<std::string> Before(const Scenario& scenario, const std::string& name)
    {
        const auto it = scenario.files.find(name);
        return it == scenario.files.end() ? std::nullopt : std::optional(it->second);
    }

    // The run's messages in the log, each cut to its label, after the old log's lines.
    static std::vector<std::string> RunOutline(const std::vector<std::string>& logLines)
    {
        std::vector<std::string> outline;
        for (const std::string& line : logLines) {
            const size_t gap = line.find("    ");
            const std::string message = gap == std::string::npos ? "<malformed>" : line.substr(gap + 4);
            if (message.rfind("old ", 0) == 0) continue;
            outline.push_back(message.substr(0, message.find(": ")));
        }
        return outline;
    }

    // Where the system-information block stands in an outline: its first line and one past its last.
    static std::pair<size_t, size_t> SystemInfoBlock(const std::vector<std::string>& outline)
    {
        const auto first = std::find(outline.begin(), outline.end(), "--------");
        EXPECT_TRUE(first != outline.end() && outline.end() - first >= 10) << "no system-information block";
        const size_t begin = static_cast<size_t>(first - outline.begin());
        return {begin, begin + 10};
    }

    // Runs the loop over N = 1 ... every operation of the fault-free start (those of the shard);
    // returns how many operations the fault-free start has.
    uint64_t Loop(const Scenario& scenario, const std::function<void(const Outcome&, const std::string&)>& checkLog,
                  Shard shard = {0, 1})
    {
        const Outcome reference = Start(scenario, 0, 0);
        EXPECT_TRUE(reference.completed);
        EXPECT_THAT(reference.boxes, ::testing::IsEmpty());
        const uint64_t total = operations_;
        const std::vector<std::string> referenceOutline = RunOutline(reference.logLines);
        const std::pair<size_t, size_t> block = SystemInfoBlock(referenceOutline);
        for (uint64_t n = 1 + shard.index; n <= total; n += shard.count) {
            const int error = kDiskErrors[n % 3];
            const Outcome outcome = Start(scenario, n, error);
            const std::string where = std::string(scenario.name) + ", operation " + std::to_string(n);
            EXPECT_TRUE(outcome.completed) << where;

            std::map<std::string, int> boxesPerFile;
            for (const std::string& box : outcome.boxes) ++boxesPerFile[box.substr(0, box.find("\". "))];
            for (const auto& [file, count] : boxesPerFile) EXPECT_LE(count, 1) << where << ": " << file;

            for (const char* name : kSettingsFiles) {
                const auto& after = outcome.files.at(name);
                EXPECT_TRUE(after == Before(scenario, name) || WithoutNoise(after) == WithoutNoise(reference.files.at(name)))
                    << where << ": " << name << " torn: [" << after.value_or("<none>") << "]";
            }

            // Every line written before the failure is there: the run's lines are the fault-free
            // run's, less at most the one line whose write failed; a failed line of the system
            // information ends that block, so the block's lines after it are missing as well.
            const std::vector<std::string> outline = RunOutline(outcome.logLines);
            bool holdsAll = outline == referenceOutline;
            for (size_t skip = 0; !holdsAll && skip < referenceOutline.size(); ++skip) {
                const bool inBlock = skip >= block.first && skip < block.second;
                std::vector<std::string> lessOne = referenceOutline;
                lessOne.erase(lessOne.begin() + static_cast<std::ptrdiff_t>(skip),
                              lessOne.begin() + static_cast<std::ptrdiff_t>(inBlock ? block.second : skip + 1));
                holdsAll = outline == lessOne;
            }
            EXPECT_TRUE(holdsAll) << where << ":\n"
                                  << outcome.log.substr(outcome.log.size() > 2000 ? outcome.log.size() - 2000 : 0);
            checkLog(outcome, where);
        }
        std::cout << "[ fault loop ] " << scenario.name << ": " << total << " operations, N = " << 1 + shard.index
                  << (shard.count > 1 ? ", " + std::to_string(1 + shard.index + shard.count) : std::string()) << " ... " << total
                  << " tried" << std::endl;
        return total;
    }

    // Just over the limit: the start's first line trims the log to its newest 2,000 lines, and the
    // old lines that remain must be the old log's newest ones, each whole and in order: none torn,
    // none glued to the start's own lines.
    void LoopOnALogOverTheLimit(const char* name, size_t width, bool loneBreaks, Shard shard)
    {
        const size_t lines = runlog::LogSizeLimit / (width + (loneBreaks ? 1 : 2)) + 2;
        const std::string oldLog = OldLog(lines, width, loneBreaks);
        const Scenario scenario{name, {{"Data.ini", StoredId(51001002)}, {"record.log", oldLog}}};
        const std::vector<std::string> oldLines = base::SplitLines(oldLog);
        const uint64_t tried = Loop(
            scenario,
            [&](const Outcome& outcome, const std::string& where) {
                std::vector<std::string> old;
                for (const std::string& line : outcome.logLines)
                    if (line.find("    old ") != std::string::npos) old.push_back(line);
                ASSERT_FALSE(old.empty()) << where;
                const size_t first = std::stoul(old.front().substr(old.front().find("old ") + 4));
                for (size_t i = 0; i < old.size(); ++i) {
                    ASSERT_LT(first + i, oldLines.size()) << where << ": more old lines than the old log has";
                    ASSERT_EQ(old[i], oldLines[first + i]) << where << ": old line " << i << " of " << old.size();
                }
                EXPECT_EQ(first + old.size(), oldLines.size()) << where << ": the newest old line";
                EXPECT_LE(outcome.logLines.size(), runlog::LogKeepLines + 30) << where << ": not trimmed";
            },
            shard);
        EXPECT_GT(tried, 20u);
    }

    uint64_t operations_ = 0;
    std::vector<faults::TracedOperation> tracedOperations_;  // of the last start
};

}  // namespace

TEST_F(FaultLoop, TypicalStart)
{
    const std::string oldLog = OldLog(50, 60);
    const Scenario scenario{
        "typical start",
        {{"Data.ini", StoredId(51001000)}, {"Version.ini", "[Software]\r\nVersion=2.5\r\n"}, {"record.log", oldLog}}};
    const uint64_t tried = Loop(scenario, [&oldLog](const Outcome& outcome, const std::string& where) {
        EXPECT_EQ(outcome.log.substr(0, oldLog.size()), oldLog) << where << ": the old runs' lines";
    });
    EXPECT_GT(tried, 20u);
}

TEST_F(FaultLoop, StartWithTheEditionCycleOn)
{
    const Scenario scenario{"edition cycle on",
                            {{"Data.ini", "; kept\r\n[Software]\r\nId=" + settings::EncodeDigits(51001004) + "99\r\n"},
                             {"Debug.ini", "[Control]\r\nStartDebug=1\r\nSoftIdFrom=51001001\r\nSoftIdTo=51001003\r\n"}}};
    const uint64_t tried = Loop(scenario, [](const Outcome&, const std::string&) {});
    EXPECT_GT(tried, 20u);
}

// Each start on a log over the limit writes and trims a 10 MB log: the loop runs in shards, each a
// test of its own, so that they run side by side and none takes minutes on a slow machine.
constexpr unsigned kOverTheLimitShards = 4;
class FaultLoopOverTheLimit : public FaultLoop, public ::testing::WithParamInterface<unsigned> {
protected:
    Shard ThisShard() const { return {GetParam(), kOverTheLimitShards}; }
};
INSTANTIATE_TEST_SUITE_P(Shard, FaultLoopOverTheLimit, ::testing::Range(0u, kOverTheLimitShards));

TEST_P(FaultLoopOverTheLimit, StartOnALogOverTheLimit) { LoopOnALogOverTheLimit("log over the limit", 200, false, ThisShard()); }

// Long lines with lone breaks: the newest 2,000 lines make up more than half of the file and grow
// when written with CR LF, so the trim first copies them to the file's end.
TEST_P(FaultLoopOverTheLimit, StartOnALogOverTheLimitWithLoneBreaks)
{
    LoopOnALogOverTheLimit("log over the limit, long lines with lone breaks", 2600, true, ThisShard());
}

// A line of the system-information block that cannot be written ends the block: no line after
// it is written, and the start goes on with the main window's lines.
TEST_F(FaultLoop, FailedSystemInformationLineEndsTheBlock)
{
    const Scenario scenario{"typical start", {{"Data.ini", StoredId(51001000)}}};
    const Outcome reference = Start(scenario, 0, 0);
    const std::vector<std::string> referenceOutline = RunOutline(reference.logLines);
    const size_t blockStart = SystemInfoBlock(referenceOutline).first;
    for (const size_t failed : {size_t(1), size_t(3), size_t(9)}) {  // index in the block
        // The run's lines are short and the log small: each line is one write of the log.
        uint64_t failAt = 0, writes = 0;
        Start(scenario, 0, 0);
        for (uint64_t n = 1; n <= tracedOperations_.size() && !failAt; ++n) {
            const auto& operation = tracedOperations_[n - 1];
            const bool logWrite = operation.operation == faults::Operation::Write && operation.path.Utf8().size() >= 10 &&
                                  operation.path.Utf8().compare(operation.path.Utf8().size() - 10, 10, "record.log") == 0;
            if (logWrite && ++writes == blockStart + failed + 1) failAt = n;
        }
        ASSERT_NE(failAt, 0u);
        const Outcome outcome = Start(scenario, failAt, ENOSPC);
        std::vector<std::string> expected(referenceOutline.begin(),
                                          referenceOutline.begin() + static_cast<std::ptrdiff_t>(blockStart + failed));
        expected.insert(expected.end(), {"FormCreate", "FormShow"});
        EXPECT_EQ(RunOutline(outcome.logLines), expected) << "line " << failed << " of the block failed";
        EXPECT_EQ(outcome.boxes.size(), 1u);
    }
}

// A save whose bytes cannot be written or flushed to disk (a full disk) fails as any save whose file
// cannot be created or replaced: "Cannot create file", with the system's reason; the old file stays.
TEST_F(FaultLoop, SaveThatCannotWriteOrFlushRaisesTheCreateError)
{
    for (const faults::Operation failing : {faults::Operation::Write, faults::Operation::Flush}) {
        TempFolder folder;
        const platform::Utf8Path path = folder.File("Data.ini"), temporary = platform::TemporaryPathFor(path);
        WriteFileBytes(path, "[Software]\r\nId=old\r\n");
        TIniFile32 ini(path);
        faults::FailNth(0, 0);
        ini.WriteString("Software", "Id", "new");  // a save as the failing one, to find the operation's number
        uint64_t failAt = 0;
        for (uint64_t n = 1; n <= faults::Trace().size() && !failAt; ++n)
            if (faults::Trace()[n - 1].operation == failing && faults::Trace()[n - 1].path == temporary) failAt = n;
        ASSERT_NE(failAt, 0u) << "no such operation in a save";
        faults::FailNth(failAt, ENOSPC);
        try {
            ini.WriteString("Software", "Id", "newer");
            ADD_FAILURE() << "the save went through";
        } catch (const platform::FileError& error) {
            EXPECT_EQ(std::string(error.what()), platform::FileErrorMessage(platform::FileOperation::Create, path, ENOSPC));
        }
        faults::Reset();
        EXPECT_EQ(ReadFileBytes(path), "[Software]\r\nId=new\r\n");
        EXPECT_FALSE(PathExists(temporary));
    }
}

// A log held by another program: the first line waits the holder out and fails; every later line
// of the run fails at once instead of waiting again.
TEST_F(FaultLoop, HeldLogFailsFastAfterTheFirstFailure)
{
    TempFolder folder;
    ResetRunLogState();
    AppFolder = folder.Path();
    std::vector<std::string> boxes;
    platform::UserNotices notices{[&boxes](const std::string& text) { boxes.push_back(text); }, [] {}};
    WriteFileBytes(folder.File("record.log"), "");
    faults::FailNth(0, 0);
    faults::HoldFile(folder.File("record.log"), EBUSY);
    app::RunStartUpSequence(notices);
    std::vector<platform::SharingWait> waits;
    for (const auto& operation : faults::Trace())
        if (operation.operation == faults::Operation::Open && operation.path == folder.File("record.log"))
            waits.push_back(operation.wait);
    // The start's own lines and the block's first, which ends the block.
    ASSERT_EQ(waits.size(), 5u);
    EXPECT_EQ(waits.front(), platform::SharingWait::UpToASecond);
    for (size_t i = 1; i < waits.size(); ++i) EXPECT_EQ(waits[i], platform::SharingWait::None) << "log line " << i;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0], ::testing::StartsWith("Cannot open file \"" + folder.File("record.log").Utf8() + "\". "));
}

// What a crash in the middle of a trim leaves: the write over the file's head stops part-way (here
// half-way, as a full disk stops it) and nothing after it runs. Every line the trim keeps is still
// in the file, whole; some stand twice and one line at the seam is torn.
TEST_F(FaultLoop, CrashMidTrimLosesNoLine)
{
    struct Case {
        const char* name;
        std::string log;  // over the limit
    };
    std::string longLfLines;  // few long lines with lone LF: the kept text is longer than its source
    for (size_t i = 0; longLfLines.size() <= runlog::LogSizeLimit; ++i)
        longLfLines += "12/14/2021 3:07:09 PM    old " + std::to_string(i) + " " + std::string(7000, 'x') + "\n";
    const Case cases[] = {
        {"the program's own lines", OldLog(runlog::LogSizeLimit / 202 + 2, 200)},
        {"long lines with lone LF", longLfLines},
    };
    for (const Case& c : cases) {
        // The trim's writes are the operations after the append, which is the first write.
        for (size_t tornWrite = 2; tornWrite <= 3; ++tornWrite) {
            TempFolder folder;
            WriteFileBytes(folder.File("record.log"), c.log);
            ResetRunLogState();
            AppFolder = folder.Path();
            OpenLog("record.log");
            faults::FailNth(0, 0);
            WriteLog("the trimming line");
            const auto trace = faults::Trace();
            uint64_t failAt = 0, writes = 0;
            for (size_t i = 0; i < trace.size() && !failAt; ++i)
                if (trace[i].operation == faults::Operation::Write && ++writes == tornWrite) failAt = i + 1;
            if (!failAt) continue;  // no such write in this case's trim

            // The old lines the trim keeps; the trimming line itself is looked for by its message.
            std::vector<std::string> kept = base::SplitLines(c.log);
            if (kept.size() >= runlog::LogKeepLines)
                kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(runlog::LogKeepLines - 1));

            WriteFileBytes(folder.File("record.log"), c.log);
            ResetRunLogState();
            OpenLog("record.log");
            faults::FailNth(failAt, ENOSPC);
            EXPECT_THROW(WriteLog("the trimming line"), platform::FileError) << c.name;
            faults::Reset();
            const std::vector<std::string> left = base::SplitLines(ReadFileBytes(folder.File("record.log")));
            std::map<std::string, int> count;
            for (const std::string& line : left) ++count[line];
            size_t lost = 0;
            for (const std::string& line : kept) lost += count[line] == 0;
            EXPECT_EQ(lost, 0u) << c.name << ", write " << tornWrite << " torn";
            EXPECT_TRUE(std::any_of(left.begin(), left.end(),
                                    [](const std::string& line) {
                                        return line.size() > 21 &&
                                               line.compare(line.size() - 21, 21, "    the trimming line") == 0;
                                    }))
                << c.name << ", write " << tornWrite << " torn: the trimming line";
        }
    }
}
