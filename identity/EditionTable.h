// The built-in editions: identifier to display name.
#pragma once

#include <cstdint>
#include <span>

namespace identity {

struct EditionRow {
    int32_t editionId;
    const char* displayName;
};

// The display name of a listed identifier, or nullptr.
const char* FindEditionName(int32_t editionId);

}  // namespace identity

// Apart from 0, the identifiers are consecutive from 51001000.
std::span<const identity::EditionRow> EditionTable();
