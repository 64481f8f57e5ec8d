// EditionTool: lists the editions, and writes or reads the "Data.ini" that makes a folder one of them.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "identity/EditionTable.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/TextEncoding.h"
#include "settings/DataIni.h"
#include "tools/EditionTool/DataFile.h"

namespace {

// The exit codes; the help text and README.md list the same.
enum ExitCode : int { kOk = 0, kFailed = 1, kRefused = 2, kUsage = 64 };

using Args = std::vector<std::string_view>;

constexpr const char* kOverallHelp =
    "Usage: EditionTool COMMAND [ARGUMENTS]\n"
    "\n"
    "Makes a copy of PrivacySwitch one of its editions: the \"Data.ini\" beside the\n"
    "executable holds the encoded edition identifier.\n"
    "\n"
    "Commands:\n"
    "  list                     print every edition: identifier and display name\n"
    "  write FOLDER ID [--force] write FOLDER's Data.ini so that it selects ID\n"
    "  read FOLDER              print the edition FOLDER's Data.ini selects\n"
    "\n"
    "EditionTool COMMAND --help describes one command.\n"
    "\n"
    "Exit codes:\n"
    "  0   done\n"
    "  1   failed: the folder is missing or a file cannot be read or written\n"
    "  2   refused or unlisted: no edition has the identifier\n"
    "  64  usage error\n";

constexpr const char* kListHelp =
    "Usage: EditionTool list\n"
    "\n"
    "Prints one line per edition the program knows: its identifier, then its display name.\n"
    "\n"
    "Exit codes: 0 done, 64 usage error.\n";

constexpr const char* kWriteHelp =
    "Usage: EditionTool write FOLDER ID [--force]\n"
    "\n"
    "Writes [Software] Id of FOLDER's Data.ini so that the program in FOLDER runs as the\n"
    "edition ID (a decimal number, see EditionTool list). The file is created when missing;\n"
    "its other lines are kept. An identifier no edition lists is refused unless --force is\n"
    "given; the program then reports a lost data file and ends. Identifiers other than 0\n"
    "that do not have exactly eight characters are always refused: the program would read\n"
    "them back as another number.\n"
    "\n"
    "Exit codes: 0 written, 1 folder missing or file error, 2 refused, 64 usage error.\n";

constexpr const char* kReadHelp =
    "Usage: EditionTool read FOLDER\n"
    "\n"
    "Prints the identifier and the edition that FOLDER's Data.ini selects, the way the\n"
    "program reads it: a missing Data.ini, or one without a usable identifier, selects 0,\n"
    "the default edition.\n"
    "\n"
    "Exit codes: 0 an edition is selected, 1 folder missing or file error,\n"
    "2 the identifier is one no edition lists, 64 usage error.\n";

// A message on standard error; when even that cannot be written, the exit code still tells.
void Complain(const std::string& message) { static_cast<void>(std::fprintf(stderr, "EditionTool: %s\n", message.c_str())); }

// Standard output's errors are checked once, when the command is done (Finished).
void Print(const char* text) { static_cast<void>(std::fputs(text, stdout)); }

int UsageError(const std::string& message)
{
    Complain(message + "\nTry 'EditionTool --help'.");
    return kUsage;
}

int Failure(ExitCode code, const std::string& message)
{
    Complain(message);
    return code;
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// Options start with "--"; a lone "-" or "-5" is an argument (negative identifiers).
bool IsOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9'); }

// A decimal number in the identifier's range, nothing else.
std::optional<int32_t> ParseIdentifier(std::string_view text)
{
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "51001000 (Quenlar Pro)", or the bare number when no edition lists it.
std::string Described(int32_t identifier)
{
    const char* name = identity::FindEditionName(identifier);
    return std::to_string(identifier) + (name ? std::string(" (") + name + ")" : std::string());
}

int MissingFolder(const platform::Utf8Path& folder)
{
    return Failure(kFailed, "folder \"" + folder.Utf8() + "\" does not exist");
}

int List(const Args& args)
{
    if (!args.empty()) return UsageError("list takes no arguments");
    for (const identity::EditionRow& row : EditionTable())
        std::printf("%-9ld %s\n", static_cast<long>(row.editionId), row.displayName);
    return kOk;
}

int Write(const Args& args)
{
    bool force = false;
    Args positional;
    for (std::string_view arg : args) {
        if (arg == "--force")
            force = true;
        else if (IsOption(arg))
            return UsageError("write does not know the option " + std::string(arg));
        else
            positional.push_back(arg);
    }
    if (positional.size() != 2) return UsageError("write takes a folder and an identifier");
    const platform::Utf8Path folder{std::string(positional[0])};
    const std::optional<int32_t> identifier = ParseIdentifier(positional[1]);
    if (folder.empty()) return UsageError("the folder is empty");
    if (!identifier) return UsageError("\"" + std::string(positional[1]) + "\" is not a decimal identifier");

    if (!identity::FindEditionName(*identifier) && !force)
        return Failure(kRefused, "no edition has the identifier " + std::to_string(*identifier) +
                                     " (see EditionTool list); --force writes it all the same");
    if (!settings::StoresFaithfully(*identifier))
        return Failure(kRefused, "the identifier " + std::to_string(*identifier) +
                                     " would read back as another number: only eight-character identifiers are kept");
    if (!platform::FolderExists(folder)) return MissingFolder(folder);

    const platform::Utf8Path path = editiontool::DataIniPath(folder);
    settings::WriteEditionId(path, settings::kDataIniSection, settings::kDataIniKey, *identifier,
                             editiontool::NoiseFor(*identifier));
    // Read it back as the program will, so that a file that selects anything else is never left unnoticed.
    const int32_t selected =
        settings::ReadEditionId(path, settings::kDataIniSection, settings::kDataIniKey, settings::kDefaultEditionId);
    if (selected != *identifier)
        return Failure(kFailed, "wrote " + path.Utf8() + ", but it reads back as " + Described(selected));
    std::printf("Wrote %s: it selects %s.\n", path.Utf8().c_str(), Described(selected).c_str());
    return kOk;
}

int Read(const Args& args)
{
    for (std::string_view arg : args)
        if (IsOption(arg)) return UsageError("read does not know the option " + std::string(arg));
    if (args.size() != 1) return UsageError("read takes one folder");
    const platform::Utf8Path folder{std::string(args[0])};
    if (folder.empty()) return UsageError("the folder is empty");
    if (!platform::FolderExists(folder)) return MissingFolder(folder);

    const platform::Utf8Path path = editiontool::DataIniPath(folder);
    const int32_t selected =
        settings::ReadEditionId(path, settings::kDataIniSection, settings::kDataIniKey, settings::kDefaultEditionId);
    if (!identity::FindEditionName(selected)) {
        std::printf("%s selects %s, which no edition lists: the program reports a lost data file and ends.\n",
                    path.Utf8().c_str(), Described(selected).c_str());
        return kRefused;
    }
    if (platform::FileExists(path))
        std::printf("%s selects %s.\n", path.Utf8().c_str(), Described(selected).c_str());
    else
        std::printf("%s does not exist, so the program takes the default identifier: it selects %s.\n", path.Utf8().c_str(),
                    Described(selected).c_str());
    return kOk;
}

struct Command {
    std::string_view name;
    int (*run)(const Args&);
    const char* help;
};

constexpr Command kCommands[] = {
    {"list", List, kListHelp},
    {"write", Write, kWriteHelp},
    {"read", Read, kReadHelp},
};

int Run(const Args& args)
{
    if (args.empty()) return UsageError("no command given");
    if (IsHelp(args[0])) {
        Print(kOverallHelp);
        return kOk;
    }
    for (const Command& command : kCommands) {
        if (args[0] != command.name) continue;
        const Args rest(args.begin() + 1, args.end());
        for (std::string_view arg : rest)
            if (IsHelp(arg)) {
                Print(command.help);
                return kOk;
            }
        return command.run(rest);
    }
    return UsageError("unknown command \"" + std::string(args[0]) + "\"");
}

// What a command printed must have reached its reader: a listing lost to a full disk or a closed
// pipe is a failure, not a success with nothing in it.
int Finished(int code)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return Failure(kFailed, "cannot write to standard output");
    return code;
}

int RunGuarded(const std::vector<std::string>& arguments)
{
    try {
        return Finished(Run(Args(arguments.begin(), arguments.end())));
    } catch (const platform::FileError& error) {
        return Failure(kFailed, error.what());
    } catch (const std::exception& error) {
        return Failure(kFailed, error.what());
    }
}

}  // namespace

#ifdef _WIN32
// Windows hands the arguments over in UTF-16 (linked with -municode): the ANSI argv would turn a
// folder named outside the ANSI code page into question marks, and the tool's paths are UTF-8.
int wmain(int argc, wchar_t** argv)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(platform::Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
    return RunGuarded(arguments);
}
#else
// The system's arguments are its file names' bytes, UTF-8 as the tool's paths are.
int main(int argc, char** argv) { return RunGuarded(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
