// OpenLog and WriteLog over platform::File; the locale settings are read once per process.
#include "log/RunLog.h"

#include "log/LogLine.h"
#include "log/LogTrim.h"
#include "log/RunLogState.h"
#include "platform/AppFolder.h"
#include "platform/File.h"
#include "platform/FileError.h"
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
std::string LogPath() { return (AppFolder.empty() ? GetAppFolder() : AppFolder) + State().fileName; }

bool FitsPathLimit(const std::string& path) { return platform::Utf16Length(path) <= platform::kMaxPathLength; }

// The log is created first only when the open finds it missing, so that a line costs one open, not
// two. A log that cannot be created is reported as that, not as a missing file.
platform::File OpenCreatingIfMissing(const std::string& path, platform::SharingWait wait)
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
    const std::string path = LogPath();
    if (FitsPathLimit(path)) platform::CreateEmptyFileIfMissing(path);
}

void WriteLog(const std::string& message)
{
    if (State().fileName.empty()) State().fileName = "log.log";
    const std::string path = LogPath();
    // A longer path would reach the file only on some systems, under a name the user cannot open.
    if (!FitsPathLimit(path))
        throw platform::FileError(platform::FileOperation::Open, path, platform::PathTooLongErrorCode());
    // Once a line of this run has failed, the next ones do not wait out a holder again: a log held
    // by another program would otherwise cost a second per line before the window shows.
    const auto wait = State().failureReported ? platform::SharingWait::None : platform::SharingWait::UpToASecond;
    platform::File file = OpenCreatingIfMissing(path, wait);
    const uint64_t sizeBefore = file.Size();
    // A full disk can take part of the line: it is cut off, or the next line would be glued to it.
    runlog::AppendWhole(file, sizeBefore, runlog::FormatLogLine(platform::CurrentLocalTime(), Locale(), message) + "\r\n");
    if (sizeBefore > runlog::LogSizeLimit) {
        if (State().beforeTrim) State().beforeTrim();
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

void runlog::SetLogErrorReporter(std::function<void(const std::string& text)> reporter) { State().reporter = std::move(reporter); }
