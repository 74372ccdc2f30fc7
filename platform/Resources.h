#pragma once
// Lookup of the resources compiled into the program from its resource script.
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <cstddef>

/// Copies the string-table text \p id into \p out. Returns false when no
/// table holds the id; \p out is then empty.
bool LoadResourceString(UINT id, CString& out);

struct DialogResource;
struct MenuResource;
struct AccelTable;

/// The dialog template \p id; null when no table holds it.
const DialogResource* FindDialogResource(UINT id);
/// The menu \p id; null when missing.
const MenuResource* FindMenuResource(UINT id);
/// The bytes of bitmap \p id (the file as written in the script); empty when missing.
struct ResourceBytes {
    const unsigned char* data = nullptr;
    size_t size = 0;
};
ResourceBytes FindBitmapResource(UINT id);
