// The folder of the running executable, in which every file of the program lies.
#pragma once

#include <string>
#include <string_view>

// Set once by the entry before the start-up sequence; always ends in a path separator.
extern std::string AppFolder;

// The executable's full path cut after its last separator, with a separator appended when missing.
std::string GetAppFolder();

// The same rule on a given path and set of separator characters.
std::string FolderOfPath(std::string_view path, std::string_view separators, char appendedSeparator);

// AppFolder followed by a bare file name.
std::string AppFile(const std::string& fileName);
