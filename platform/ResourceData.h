#pragma once
// Layout of the resource tables that tools/rcc generates from a resource
// script. Texts are Windows-1252; every list is sorted by id.

struct ResString {
    unsigned id;
    const char* text;
    int length;
};

struct ResourceTable {
    const char* name;           // the script's file name, for messages
    const ResString* strings;
    int stringCount;
};

/// Makes a generated table's resources findable. Tables registered later are
/// searched first, so a test's own script can add ids next to the program's.
void RegisterResourceTable(const ResourceTable* table);

/// The program's own table (resources/tarvelio.rc), generated at build time.
extern const ResourceTable g_tarvelioResources;
