// OpenLog and WriteLog over platform::File; the locale settings are read once per process.
#include "log/RunLog.h"

#include "log/LogLine.h"
#include "log/LogTrim.h"
#include "log/RunLogState.h"
#include "platform/AppFolder.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileTurn.h"
#include "platform/TextEncoding.h"

using runlog::RunLogState;
using runlog::State;

RunLogState& runlog::State()
{
    static RunLogState state;
    return state;
}

namespace {

const platform::LocaleSettings& Locale()
{
    auto& locale = State().locale;
    if (!locale) locale = platform::ReadUserLocaleSettings();
    return *locale;
}

// The log lies beside the executable. AppFolder holds exactly that once the entry has set it; a
// test that runs the program's steps in a folder of its own sets AppFolder to that folder.
platform::Utf8Path LogPath() { return (AppFolder.empty() ? GetAppFolder() : AppFolder).Plus(State().fileName); }

// A copy's turn is one line: an open, an append and a close, or a trim of a 10 MB log, which take
// milliseconds even on a slow machine. How long one copy may keep the turn before the others go on
// without it is generous for a busy machine, a slow disk or a network folder, and bounded all the
// same: a copy stopped in a debugger must not freeze every other copy's window for ever. Copies that
// pass the turn on keep the others waiting, however many there are.
constexpr uint32_t kTurnWaitMilliseconds = 30'000;

const platform::FileTurns& TurnsOn(const platform::Utf8Path& path)
{
    auto& turns = State().turns;
    if (!turns || turns->Path() != path) turns.emplace(path);
    return *turns;
}

bool FitsPathLimit(const platform::Utf8Path& path) { return platform::Utf16Length(path.Utf8()) <= platform::kMaxPathLength; }

// The log is created first only when the open finds it missing, so that a line costs one open, not
// two. A log that cannot be created is reported as that, not as a missing file.
platform::File OpenCreatingIfMissing(const platform::Utf8Path& path, platform::SharingWait wait)
{
    try {
        return platform::File::OpenShared(path, platform::FileAccess::ReadWrite, wait);
    } catch (const platform::FileError& error) {
        if (!platform::IsMissingFileError(error.OsErrorCode())) throw;
    }
    if (const int error = platform::CreateEmptyFileIfMissing(path))
        throw platform::FileError(platform::FileOperation::Create, path, error);
    return platform::File::OpenShared(path, platform::FileAccess::ReadWrite, wait);
}

}  // namespace

void OpenLog(const std::string& fileName)
{
    State().fileName = fileName;
    const platform::Utf8Path path = LogPath();
    if (FitsPathLimit(path)) platform::CreateEmptyFileIfMissing(path);
}

void WriteLog(const std::string& message)
{
    if (State().fileName.empty()) State().fileName = "log.log";
    const platform::Utf8Path path = LogPath();
    // A longer path would reach the file only on some systems, under a name the user cannot open.
    if (!FitsPathLimit(path)) throw platform::FileError(platform::FileOperation::Open, path, platform::PathTooLongErrorCode());
    // Copies take turns on the log, from its open to its close. Without a turn (the wait ran out) the
    // line goes on and meets the file as it is.
    RunLogState& state = State();
    const uint32_t turnWait = state.turnWaitMilliseconds.value_or(kTurnWaitMilliseconds);
    const platform::FileTurn turn(TurnsOn(path), state.turnWaitRanOut ? 0 : turnWait);
    state.turnWaitRanOut = !turn.Taken();
    // Once a line of this run has failed, the next ones do not wait out a holder again: a log held
    // by another program would otherwise cost a second per line before the window shows.
    const auto wait = state.failureReported ? platform::SharingWait::None : platform::SharingWait::UpToASecond;
    platform::File file = OpenCreatingIfMissing(path, wait);
    if (state.inTurn) state.inTurn();
    const uint64_t sizeBefore = file.Size();
    // A full disk can take part of the line: it is cut off, or the next line would be glued to it.
    runlog::AppendWhole(file, sizeBefore, runlog::FormatLogLine(platform::CurrentLocalTime(), Locale(), message) + "\r\n");
    if (sizeBefore > runlog::LogSizeLimit) {
        if (state.beforeTrim) state.beforeTrim();
        runlog::TrimFileToNewestLines(file, runlog::LogKeepLines);
    }
}

void runlog::WriteLogOrReport(const std::string& message)
{
    LogOrReport([&message] { WriteLog(message); });
}

void runlog::LogOrReport(const std::function<void()>& step)
{
    try {
        step();
    } catch (const platform::FileError& error) {
        RunLogState& state = State();
        if (state.failureReported) return;
        state.failureReported = true;
        if (state.reporter) state.reporter(error.what());
    }
}

void runlog::SetLogErrorReporter(std::function<void(const std::string& text)> reporter)
{
    State().reporter = std::move(reporter);
}
