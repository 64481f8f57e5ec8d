// The run log: one time-stamped line per event, appended to a file in the application folder and
// trimmed to its newest lines once it grows past its size limit.
#pragma once

#include <functional>
#include <string>

// Sets the log's file name (relative to the application folder) and creates the file empty when it
// is missing; a file that cannot be created is left to the next WriteLog.
void OpenLog(const std::string& fileName);

// Appends one line and, when the file was over the limit before it, trims it. The size check, the
// append and the trim happen under one open that lets other programs read the file but not write it,
// so no other copy's line can fall between the trim's read and its rewrite; and in one turn among
// the program's running copies, so that a copy waits for another copy's line or trim however long
// it takes, up to a generous bound. Raises platform::FileError.
void WriteLog(const std::string& message);

namespace runlog {

// WriteLog for the program's own steps: a failure never stops the caller. The first failure of the
// run is shown once through the reporter; later ones are silent.
void WriteLogOrReport(const std::string& message);
// The same for a step that writes several lines through WriteLog: a failure ends the step there.
void LogOrReport(const std::function<void()>& step);
void SetLogErrorReporter(std::function<void(const std::string& text)> reporter);

}  // namespace runlog
