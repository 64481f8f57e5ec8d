// Reading a whole open file, which the program itself never does.
#pragma once

#include <string>

#include "platform/File.h"

inline std::string ReadAll(const platform::File& file) { return file.ReadAt(0, static_cast<size_t>(file.Size())); }
