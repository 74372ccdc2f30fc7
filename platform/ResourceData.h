#pragma once
// Layout of the resource tables that tools/rcc generates from a resource
// script. Texts are Windows-1252; every list is sorted by id.
#include "platform/WinUser.h"

#include <cstddef>

struct ResString {
    unsigned id;
    const char* text;
    int length;
};

struct DialogItemResource {
    const char* className;   ///< "Button", "Edit", "Static", "ComboBox", "ListBox", ... or a custom name
    const char* text;        ///< caption; "#123" names a resource id (bitmap statics)
    int id;
    DWORD style;             ///< includes WS_CHILD and the defaults of the short forms
    DWORD exStyle;
    short x, y, cx, cy;      ///< dialog units
};

struct DialogResource {
    UINT id;
    const char* caption;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;      ///< dialog units; cx, cy the client size
    int pointSize;           ///< 0: no FONT statement (8 pt "MS Shell Dlg")
    int weight;
    int italic;
    const char* faceName;
    const char* className;   ///< CLASS statement, null when none
    UINT menuId;
    const DialogItemResource* items;
    int itemCount;
};

struct MenuItemResource {
    const char* text;        ///< with '&' mnemonics and "\t" before an accelerator text
    UINT id;                 ///< 0 for separators and popups
    UINT flags;              ///< MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED, ...
    int depth;               ///< 0 for the top level; items of a popup follow it one deeper
};

struct MenuResource {
    UINT id;
    const MenuItemResource* items;
    int itemCount;
};

struct AccelTable {
    UINT id;
    const ACCEL* entries;
    int count;
};

struct BitmapResource {
    UINT id;
    const unsigned char* data;   ///< the file's bytes (BMP, PNG, ...)
    size_t size;
};

struct ResourceTable {
    const char* name;           // the script's file name, for messages
    const ResString* strings;
    int stringCount;
    const DialogResource* dialogs = nullptr;
    int dialogCount = 0;
    const MenuResource* menus = nullptr;
    int menuCount = 0;
    const AccelTable* accelerators = nullptr;
    int acceleratorCount = 0;
    const BitmapResource* bitmaps = nullptr;
    int bitmapCount = 0;
};

/// Makes a generated table's resources findable. Tables registered later are
/// searched first, so a test's own script can add ids next to the program's.
void RegisterResourceTable(const ResourceTable* table);

/// The program's own table (resources/tarvelio.rc), generated at build time.
extern const ResourceTable g_tarvelioResources;
