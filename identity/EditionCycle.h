// The development edition cycle: with "Debug.ini" switched on, each start writes the next
// identifier of its range into "Data.ini" before the start reads it.
#pragma once

#include "platform/TextEncoding.h"

// debugIniPath names "Debug.ini"; dataIniPath the "Data.ini" it rewrites. Raises platform::FileError
// when either cannot be read or written; nothing after the failing step runs.
void RunEditionCycle(const platform::Utf8Path& debugIniPath, const platform::Utf8Path& dataIniPath);
