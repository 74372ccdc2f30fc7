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

// Symbol strips (32 x 32 symbols side by side; see resources/bitmaps)
#define IDB_HELP_SYMBOLS                0x6054
#define IDB_SYMBOLS_CLASSIC_DARK1       0x6078
#define IDB_SYMBOLS_CLASSIC_LIGHT1      0x6079
#define IDB_SYMBOLS_CLASSIC_DARK2       0x607A
#define IDB_SYMBOLS_CLASSIC_LIGHT2      0x607B
#define IDB_SYMBOLS_LIGHT1              0x6089
#define IDB_SYMBOLS_DARK1               0x608A
#define IDB_SYMBOLS_LIGHT2              0x608B
#define IDB_SYMBOLS_DARK2               0x608C
#define IDB_SYMBOLS_DARK3               24721
#define IDB_SYMBOLS_LIGHT3              24722

// Mark-up texts: step arrows (back, forward; the classic and the Metro id),
// the inline icons of "<iview>", "<igear>", "<itablet>", and the text view's menu
#define IDB_STEP_ARROWS                 24691
#define IDB_STEP_ARROWS_METRO           0x608D
#define IDB_INLINE_ICONS                24695
#define IDR_HTML_CONTEXT                24640
#define ID_HTML_COPY                    53286

// Bitmaps of the buttons and controls (see tools/ctrlbitmaps)
#define IDB_BUTTONBAR_ARROWS            24579
#define IDB_CHECK_IMAGES                24694

// Pages and the bars of the main window: the command bar's template and
// drop-down arrows, the pages' view and screen menus, the navigation menu,
// the logo of the dialog bars and the pictures of the option tiles
#define IDD_METROBAR                    24670
#define IDB_DROPDOWN_ARROWS             24675
#define IDR_PAGE_VIEW_MENU              235
#define IDR_PAGE_SCREEN_MENU            247
#define IDR_NAVIGATION_MENU             132
#define IDB_BAR_LOGO                    24615
#define IDB_OPTION_SYMBOLS              0x608F
#define IDB_OPTION_SYMBOLS_CLASSIC      0x607C
