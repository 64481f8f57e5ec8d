// The built-in editions: identifier to display name.
#pragma once

#include <cstdint>
#include <span>

struct EditionRow {
    int32_t editionId;
    const char* displayName;
};

// Apart from 0, the identifiers are consecutive from 51001000.
std::span<const EditionRow> EditionTable();

// The display name of a listed identifier, or nullptr.
const char* FindEditionName(int32_t editionId);
