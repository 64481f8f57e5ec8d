// Where a folder's "Data.ini" lies and which noise EditionTool stores; the file's name, key and
// format are the program's own (settings/DataIni.h).
#include "tools/EditionTool/DataFile.h"

#include <cstdlib>
#include <string_view>

#include "platform/File.h"
#include "platform/Module.h"
#include "settings/DataIni.h"
#include "settings/EditionIdCode.h"

namespace editiontool {

namespace {

bool EndsInSeparator(const std::string& folder)
{
    const char last = folder.back();
#ifdef _WIN32
    // Windows also takes "/" between folders, so "Z:/tmp/" needs no further one.
    if (last == '/') return true;
#endif
    return std::string_view(platform::kPathSeparators).find(last) != std::string_view::npos;
}

}  // namespace

platform::Utf8Path DataIniPath(const platform::Utf8Path& folder)
{
    const std::string name = settings::kDataIniName;
    if (folder.empty()) return platform::Utf8Path(name);
    return folder.Plus(EndsInSeparator(folder.Utf8()) ? name : platform::kPathSeparator + name);
}

// A release build sets SOURCE_DATE_EPOCH to its commit's time, and the noise then follows from that
// and the identifier, so that the same commit gives the same Data.ini files; otherwise it is random,
// as the program's own is.
uint32_t NoiseFor(int32_t identifier)
{
    // The tool runs on one thread, and nothing in it changes the environment.
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (!epoch || !*epoch) return settings::RandomNoise();
    return settings::NoiseFromSeed(std::strtoull(epoch, nullptr, 10) * 1'000'003u + static_cast<uint32_t>(identifier));
}

}  // namespace editiontool
