// Resource identifiers shared by the resource script and the forms.
#pragma once

// Each picture is stored at the window layer's four scales (ui/win/ArtScales.h).
#include "ui/win/ArtScales.h"
// The error box's manifest (IDR_ERROR_BOX_MANIFEST).
#include "ui/win/ErrorBox.h"

#define IDI_PROGRAM 1  // the lowest icon id: the program's icon wherever the shell shows one

#define IDB_WORK 101
#define IDB_BROWSER 102
#define IDB_WEBSITE 103
#define IDB_ABOUT 104
#define IDB_BANNER 105
