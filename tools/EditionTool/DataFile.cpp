// Storing and reading the edition identifier of a folder's "Data.ini" the way the program reads it.
#include "tools/EditionTool/DataFile.h"

#include <cstdlib>
#include <string_view>

#include "platform/File.h"
#include "platform/Module.h"
#include "settings/EditionIdCode.h"
#include "settings/IniFiles32.h"
#include "settings/SettingsFiles.h"

namespace editiontool {

namespace {

constexpr const char* kSection = "Software";
constexpr const char* kKey = "Id";
// The program passes 0 as the default when it reads "Data.ini", and so do we.
constexpr int32_t kDefaultEdition = 0;
// The program decodes only this many leading characters of the stored text.
constexpr size_t kDecodedCharacters = 8;

// The noise digits after the identifier. A release build sets SOURCE_DATE_EPOCH to its commit's
// time, and the noise then follows from that and the identifier, so that the same commit gives the
// same Data.ini files; otherwise it is random, as the program's own is.
uint32_t NoiseFor(int32_t identifier)
{
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (!epoch || !*epoch) return settings::RandomNoise();
    return settings::NoiseFromSeed(std::strtoull(epoch, nullptr, 10) * 1'000'003u + static_cast<uint32_t>(identifier));
}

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

std::string DataIniPath(const std::string& folder)
{
    if (folder.empty()) return "Data.ini";
    return EndsInSeparator(folder) ? folder + "Data.ini" : folder + platform::kPathSeparator + "Data.ini";
}

bool StoresFaithfully(int32_t identifier)
{
    // A shorter text has noise digits read into it, a longer one is cut: only eight characters
    // come back as written. 0 is stored in its own way (StoreEditionId).
    return identifier == kDefaultEdition || std::to_string(identifier).size() == kDecodedCharacters;
}

void StoreEditionId(const std::string& dataIniPath, int32_t identifier)
{
    if (identifier != kDefaultEdition) {
        settings::WriteEditionId(dataIniPath, kSection, kKey, identifier, NoiseFor(identifier));
        return;
    }
    // WriteEditionId stores 0 as one letter and the noise, and the program would read the noise's
    // first seven digits as the identifier. Eight letters for 0 decode to 0, which the program
    // answers with its default, the same edition; the noise follows as in every other Data.ini.
    const std::string zeros(kDecodedCharacters, settings::EncodeDigits(0).front());
    TIniFile32(dataIniPath).WriteString(kSection, kKey, zeros + std::to_string(NoiseFor(identifier)));
}

int32_t LoadEditionId(const std::string& dataIniPath)
{
    return settings::ReadEditionId(dataIniPath, kSection, kKey, kDefaultEdition);
}

}  // namespace editiontool
