// The six editions this executable can run as.
#include "identity/EditionTable.h"

using identity::EditionRow;

namespace {

constexpr EditionRow kEditions[] = {
    {0, "Vantrel"},       {51001000, "Quenlar Pro"}, {51001001, "Quenlar"},
    {51001002, "Orlith"}, {51001003, "Mivora"},      {51001004, "Tesselin"},
};

}  // namespace

std::span<const EditionRow> EditionTable() { return kEditions; }

const char* identity::FindEditionName(int32_t editionId)
{
    // A plain scan for an exact match. Identifier 0 is a listed row like the others, so it yields
    // "Vantrel"; nullptr comes back only when no row matches.
    for (const EditionRow& row : kEditions)
        if (row.editionId == editionId) return row.displayName;
    return nullptr;
}
