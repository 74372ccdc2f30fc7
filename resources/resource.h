#pragma once
// Ids of the program's resources: string table, dialogs, controls, commands.
// Read by the C++ code and by tools/rcc; keep to plain "#define NAME value".

// Dialog results and standard control ids
#define IDOK                            1
#define IDCANCEL                        2
#define IDABORT                         3
#define IDRETRY                         4
#define IDIGNORE                        5
#define IDYES                           6
#define IDNO                            7
