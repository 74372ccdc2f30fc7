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

// Calendar, period and calculator dialogs
#define IDD_ZEITRAUM                    24617
#define IDD_KALENDER                    24621
#define IDD_RECHNER                     24661
#define IDB_CALENDAR_ARROWS             24678
#define IDD_CALENDAR_POPUP              24713
#define IDC_RECHNER_LINIE               49169
#define IDC_ZR_HEAD                     49170
#define IDC_ZR_VON                      49208
#define IDC_ZR_BIS                      49209
#define IDC_ZR_MONAT_LINK               49211
#define IDC_ZR_BIS_HEUTE                49212
#define IDC_ZR_KAL_VON                  49214
#define IDC_ZR_KAL_BIS                  49215
#define IDC_ZR_MONAT_MENU               49217
#define IDC_ZR_SYMBOL                   49218
#define IDC_KALENDER_MONAT              49219
#define IDC_RECHNER_ANZEIGE             49322
#define IDC_RECHNER_0                   49323
#define IDC_RECHNER_9                   49332
#define IDC_RECHNER_PROZENT             49333
#define IDC_RECHNER_KOMMA               49334
#define IDC_RECHNER_DURCH               49335
#define IDC_RECHNER_MAL                 49336
#define IDC_RECHNER_MINUS               49337
#define IDC_RECHNER_PLUS                49338
#define IDC_RECHNER_C                   49339
#define IDC_RECHNER_CL                  49340
#define IDC_RECHNER_UEBERNEHMEN         49342
#define IDC_CALENDAR_POPUP              49432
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

// The message box: view, buttons, countdown line; its icons (symbol strip 1)
#define IDD_UNIBOX                      24590
#define IDC_UNIBOX_TEXT                 49158
#define IDC_UNIBOX_BUTTON1              49159
#define IDC_UNIBOX_BUTTON2              49160
#define IDC_UNIBOX_BUTTON3              3
#define IDC_UNIBOX_COUNTDOWN            49415
#define IDB_MESSAGE_SYMBOLS             24671
#define IDB_MESSAGE_IMAGES              24676

// Progress dialogs
#define IDD_PROGRESS                    264
#define IDC_PROGRESS_HEAD               1001
#define IDC_PROGRESS_BAR                1077
#define IDC_PROGRESS_TEXT               1124
#define IDC_PROGRESS_READY              1379
#define IDD_XPROGRESS                   24715
#define IDC_XPROGRESS_HEAD              49170
#define IDC_XPROGRESS_BAR               49175
#define IDC_XPROGRESS_TEXT              49239
#define ID_XPROGRESS_DONE               53353

// About box
#define IDD_ABOUT                       24612
#define IDC_ABOUT_LOGO                  49194
#define IDC_ABOUT_NOTE                  49165
#define IDC_ABOUT_HEAD                  49170
#define IDC_ABOUT_LINK                  49197
#define IDB_PRODUCT_LOGO                226
#define IDB_ABOUT_PICTURE               24613

// Language and date-format dialog
#define IDD_SPRACHE                     24582
#define IDC_SPRACHE_TEXT                20481
#define IDC_DATUM_TEXT                  20482
#define IDC_SPRACHE_LIST                20483
#define IDC_DATUM_LIST                  20484
#define IDB_SPRACHE_SYMBOL              24581
#define IDB_DATUM_SYMBOL                24583
