/*
 * Maps the names of resources, controls, strings and commands to fixed integers, so that templates
 * and C++ code meet on the same number. It holds macros alone: no types, no state, nothing that
 * runs. A number has meaning only within its kind and place: 247 is both a dialog and a menu, and
 * 1001 is a control in many dialogs, because a control is looked up inside its own dialog. A new
 * control therefore needs a number free in its dialog, a new template one free among its type. A
 * changed number takes effect only when resources and code are both rebuilt.
 */
#pragma once
// Ids of the program's resources: string table, dialogs, controls, commands.
// Read by the C++ code and by tools/rcc; keep to plain "#define NAME value".

// Dialog results and standard control ids
#define IDOK                            1
// The Windows dialog manager reports this id for Esc, with or without such a button in the dialog.
// Another control numbered 2 would be triggered by that key.
#define IDCANCEL                        2
// The value 3 is also IDC_UNIBOX_BUTTON3, IDC_SYMBOL_KEINS and IDC_BELEG_DOPPELT_ERHOEHEN. A
// result of 3 can thus be read only with the dialog that returned it in mind.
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
// Here light comes before dark, while the classic pairs have dark first (0x6078, then 0x6079). A
// strip has to be chosen by name: adding 1 for the other brightness works in one family and gives
// the wrong strip in the other.
#define IDB_SYMBOLS_LIGHT1              0x6089
#define IDB_SYMBOLS_DARK1               0x608A
#define IDB_SYMBOLS_LIGHT2              0x608B
#define IDB_SYMBOLS_DARK2               0x608C
// 24721 is 0x6091, so the third pair does not follow on from 0x608C, and dark is first again.
// Stepping by 2 from the second pair would give 0x608D, which is IDB_STEP_ARROWS_METRO.
#define IDB_SYMBOLS_DARK3               24721
#define IDB_SYMBOLS_LIGHT3              24722

// Mark-up texts: step arrows (back, forward; the classic and the Metro id),
// the inline icons of "<iview>", "<igear>", "<itablet>", and the text view's menu
#define IDB_STEP_ARROWS                 24691
#define IDB_STEP_ARROWS_METRO           0x608D
#define IDB_INLINE_ICONS                24695
#define IDR_HTML_CONTEXT                24640
// A command id travels in the low 16 bits of WM_COMMAND's wParam. 53286 fits there unsigned, but
// held in a signed 16-bit variable it becomes 53286 - 65536 = -12250 and no longer equals this
// macro.
#define ID_HTML_COPY                    53286

// Bitmaps of the buttons and controls (see tools/ctrlbitmaps)
#define IDB_BUTTONBAR_ARROWS            24579
#define IDB_CHECK_IMAGES                24694

// Calendar, period and calculator dialogs
#define IDD_ZEITRAUM                    24617
#define IDD_KALENDER                    24621
#define IDD_RECHNER                     24661
#define IDB_CALENDAR_ARROWS             24678
// 24713 is 0x6089, the number of IDB_SYMBOLS_LIGHT1. The two can coexist because a dialog and a
// bitmap are different resource types.
#define IDD_CALENDAR_POPUP              24713
#define IDC_RECHNER_LINIE               49169
#define IDC_ZR_HEAD                     49170
#define IDC_ZR_VON                      49208
#define IDC_ZR_BIS                      49209
#define IDC_ZR_MONAT_LINK               49211
#define IDC_ZR_BIS_HEUTE                49212
// The calendars lie 6 above their fields: 49208 + 6 = 49214 for VON and 49209 + 6 = 49215 for BIS.
// The ids between belong to other controls, so 49208 to 49215 is no range of date controls.
#define IDC_ZR_KAL_VON                  49214
#define IDC_ZR_KAL_BIS                  49215
#define IDC_ZR_MONAT_MENU               49217
#define IDC_ZR_SYMBOL                   49218
#define IDC_KALENDER_MONAT              49219
#define IDC_RECHNER_ANZEIGE             49322
// Start of a run of ten ids, of which only the two ends have names. The digit is the distance from
// this one: 49328 - 49323 = 5. Renumbering either end alone breaks that reckoning.
#define IDC_RECHNER_0                   49323
#define IDC_RECHNER_9                   49332
// Directly follows the last digit id, so a test for digits must stop at 49332 inclusive; one step
// further would take this key for a digit.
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
// The third button does not continue the run: 49159 + 2 would be 49161, not 3. Code that walks the
// buttons needs a table of the three names instead of counting up from the first.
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
// 49170 is also IDC_ZR_HEAD, IDC_ABOUT_HEAD and IDC_SCAN_SEITE. These belong to different dialogs,
// so a lookup must start from the right dialog window.
#define IDC_XPROGRESS_HEAD              49170
#define IDC_XPROGRESS_BAR               49175
#define IDC_XPROGRESS_TEXT              49239
// Numbered in the high range of ID_HTML_COPY, away from the dialog's own controls, so that a
// handler can tell this command from theirs by number.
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
// Each list is 2 above its text: 20481 goes with 20483, and 20482 with 20484. Texts come first and
// lists after, so neighbouring numbers are not a text and its list.
#define IDC_SPRACHE_LIST                20483
#define IDC_DATUM_LIST                  20484
#define IDB_SPRACHE_SYMBOL              24581
#define IDB_DATUM_SYMBOL                24583
#define IDB_SPRACHE_FLAGGEN             24584

// List selection
#define IDD_UNISELECT                   24718
#define IDC_UNISELECT_LIST              49223
#define IDC_UNISELECT_ADD               49224
#define IDC_UNISELECT_UPDATE            49225

// The shell's bars and pages: the left navigation bar and the bottom tab
// bar, the options hub, the manual and the home page; their bitmaps
#define IDD_NAVIGATION_BAR              133
#define IDC_NAV_HEADING                 1141
#define IDC_NAV_FILELINK                1059
#define IDC_NAV_LINE                    1251
#define IDC_NAV_GROUPS                  1003
#define IDC_NAV_LOGO                    1366
// The same number as IDR_PAGE_SCREEN_MENU, one a dialog template and the other a menu. Loading by
// number needs the matching type, or the wrong resource or none is found.
#define IDD_TAB_BAR                     247
#define IDC_TAB_BAR_TABS                33018
#define IDD_OPTIONS_PAGE                146
#define IDC_OPTIONS_TILES               1030
#define IDD_MANUAL_PAGE                 208
#define IDC_MANUAL_HEAD                 1001
#define IDC_MANUAL_TABS                 1038
#define IDC_MANUAL_VIEW                 1224
#define IDC_MANUAL_CHAPTERS             1002
#define IDC_MANUAL_NOTES                1225
// A command by its prefix, but numbered among the controls. It must stay distinct from the page's
// control ids, since WM_COMMAND carries both kinds in the same field.
#define ID_MANUAL_LOAD                  1254
#define ID_MANUAL_SIZE                  1255
#define IDD_HOME_PAGE                   248
#define IDC_HOME_VERSION                1348
#define IDC_HOME_LOGO                   1165
#define IDC_HOME_FILE                   1325
#define IDC_HOME_MESSAGES               1328
#define IDC_HOME_CLOCK                  1324
#define IDC_HOME_DATE                   1323
#define IDC_HOME_TILES                  1315
#define IDC_HOME_CUSTOMIZE              1326
#define IDB_VERSION_ICON                256
#define IDB_HOME_TILES_DARK             260
#define IDB_HOME_TILES_LIGHT            261
// The classic strips have no fixed distance from the others: dark goes from 260 to 245 (15 less),
// light from 261 to 255 (6 less). Selecting by theme needs the four names.
#define IDB_HOME_TILES_CLASSIC_DARK     245
#define IDB_HOME_TILES_CLASSIC_LIGHT    255

// The main window: its accelerators (and title string), the page shown for
// views this version does not have, the password question of a data file
#define IDR_MAINFRAME                   128
#define IDD_PLACEHOLDER_PAGE            30400
// The page's two controls continue the number of its template, 30400. That is only neat numbering:
// template and control ids are separate spaces and could even be equal.
#define IDC_PLACEHOLDER_HEAD            30401
#define IDC_PLACEHOLDER_TEXT            30402
#define IDD_KENNWORT_ABFRAGE            141
#define IDC_KENNWORT_HEAD               1001
#define IDC_KENNWORT_DATEI              1020
// 1021 is the password field in three places: here, as IDC_TVL_KENNWORT and as IDC_KENNWORT_NEU.
// Code shared between those dialogs may rely on it, so a change to one of them has to consider the
// other two.
#define IDC_KENNWORT_EINGABE            1021

// The small option dialogs of the workstation: backup, receipt program and
// its folder, numeric keypad, list font size, design
#define IDD_OPTION_BACKUP               252
#define IDC_BACKUP_HEAD                 1001
#define IDC_BACKUP_USE                  1350
#define IDC_BACKUP_LABEL                1351
#define IDC_BACKUP_FOLDER               1297
#define IDD_OPTION_QUITTUNG             240
#define IDC_QUITTUNG_TEXT               1065
#define IDC_QUITTUNG_FOLDER             1288
#define IDC_QUITTUNG_MISSING            1289
#define IDC_QUITTUNG_FOUND              1291
// The pictures come in the opposite order to the texts: FOUND 1291 goes with 1293, but MISSING
// 1289 with 1294. Showing or hiding a pair must use both names, not an offset.
#define IDC_QUITTUNG_FOUND_PIC          1293
#define IDC_QUITTUNG_MISSING_PIC        1294
#define IDC_QUITTUNG_CHOOSE             1008
#define IDC_QUITTUNG_AUTOPDF            1299
#define IDD_INSTALL_WAEHLEN             241
#define IDC_INSTALL_HEAD                1001
#define IDC_INSTALL_AUTO                1295
#define IDC_INSTALL_MANUAL              1296
#define IDC_INSTALL_FOLDER              1297
#define IDC_INSTALL_CHOOSE              1008
#define IDD_ZIFFERNBLOCK                201
#define IDC_ZIFFERNBLOCK_HEAD           1001
#define IDC_ZIFFERNBLOCK_USE            1204
#define IDD_LIST_FONTSIZE               204
#define IDC_FONTSIZE_HEAD               1001
// Sizes advance by 2 for every ten percent, with the text 1 above its choice: 100 gives 1210 +
// (100 - 80) / 10 * 2 = 1214, and its text is 1215. The span 1210 to 1216 therefore includes three
// texts and is not a pure range of choices.
#define IDC_FONTSIZE_80                 1210
#define IDC_FONTSIZE_80_TEXT            1211
#define IDC_FONTSIZE_90                 1212
#define IDC_FONTSIZE_90_TEXT            1213
#define IDC_FONTSIZE_100                1214
#define IDC_FONTSIZE_100_TEXT           1215
#define IDC_FONTSIZE_110                1216
#define IDC_FONTSIZE_110_TEXT           1217
#define IDD_DESIGN                      266
#define IDC_DESIGN_HEAD                 1001
#define IDC_DESIGN_CLASSIC              1380
#define IDC_DESIGN_MODERN               1381
#define IDC_DESIGN_COLOR                1334

// The settings of the open bookkeeping, the closing confirmation, the
// password of a data file and the month-closing question
#define IDD_OPTION_TVL                  192
#define IDC_TVL_HEAD                    1001
#define IDC_TVL_LOGO                    1165
// Logo and link have the values of IDC_NEU_LOGO and IDC_NEU_LOGO_LINK (1165 and 1366), so the same
// numbers reach both dialogs' controls. This does not hold throughout: IDC_TVL_UST is 1010,
// IDC_NEU_UST 1024.
#define IDC_TVL_LOGO_LINK               1366
#define IDC_TVL_WAEHRUNG                1036
#define IDC_TVL_DEZIMAL                 1189
#define IDC_TVL_BELEGNR                 1190
#define IDC_TVL_BELEGAUTO               1282
#define IDC_TVL_UST                     1010
#define IDC_TVL_FESTSCHREIBEN           1232
#define IDC_TVL_KASSE_TAEGLICH          1355
#define IDC_TVL_KASSE_AKTIV             1354
#define IDC_TVL_KENNWORT                1021
// Not the number of the like-named field in the export dialog: IDC_DATEV_BERATER is 1144, while
// 1149 is IDC_DATEV_MAIL there. Code moved between the two dialogs must change the name too.
#define IDC_TVL_BERATER                 1149
#define IDD_ABSCHLUSS                   249
#define IDC_ABSCHLUSS_HEAD              1001
#define IDC_ABSCHLUSS_DATEV_TEXT        1002
#define IDC_ABSCHLUSS_MONAT_TEXT        1003
// Texts and controls are numbered crosswise: MONAT pairs 1003 with 1333, DATEV pairs 1002 with
// 1334. Enabling a control together with its text cannot go by number order.
#define IDC_ABSCHLUSS_MONAT             1333
#define IDC_ABSCHLUSS_DATEV             1334
#define IDD_KENNWORT_FESTLEGEN          194
// Shares the prefix IDC_KENNWORT_ with the controls of IDD_KENNWORT_ABFRAGE, though it belongs to
// another dialog. It also has the value of IDC_KENNWORT_EINGABE, so using the wrong name would
// compile and still find a control.
#define IDC_KENNWORT_NEU                1021
#define IDC_KENNWORT_WIEDERHOLUNG       1195
#define IDD_FESTSCHREIBEN               210
#define IDC_FESTSCHREIBEN_HEAD          1001
#define IDC_FESTSCHREIBEN_TEXT          1002
#define IDC_FESTSCHREIBEN_FRAGE         1033

// Ledger accounts: the account dialog and its export options, the account
// choosers and the opening balance of a finance account
#define IDD_KONTO_EDIT                  134
#define IDC_KONTO_HEAD                  1001
#define IDC_KONTO_NUMMER                1004
#define IDC_KONTO_NAME                  1005
#define IDC_KONTO_STANDARDTEXT          1006
#define IDC_KONTO_ART                   1007
#define IDC_KONTO_SYMBOL_LINK           1008
#define IDC_KONTO_SALDO                 1009
#define IDC_KONTO_UST                   1010
#define IDC_KONTO_SYMBOL                1011
// Labels are 3 above their fields: 1009 + 3 = 1012 here, 1010 + 3 = 1013 for the next. IDD_SALDO
// uses the same pair, 1009 and 1012, for its amount and label.
#define IDC_KONTO_SALDO_LABEL           1012
#define IDC_KONTO_UST_LABEL             1013
#define IDC_KONTO_GRUPPE                1014
#define IDC_KONTO_EU_UST                1308
#define IDC_KONTO_EU_LINK               1309
#define IDC_KONTO_ERWEITERT             1236
// The same value as the command ID_BE_RECHNER. A switch with a case for each of the two names
// would not compile, as the case labels would be duplicates.
#define IDC_KONTO_RECHNER               32857
#define IDD_KONTO_EXPORT                186
#define IDC_EXPORT_HEAD                 1001
#define IDC_EXPORT_KONTO                1028
#define IDC_EXPORT_SYMBOL               1165
#define IDC_EXPORT_SAMMELN              1157
#define IDC_EXPORT_SAMMELN_TEXT         1158
#define IDC_EXPORT_ERSETZEN             1159
#define IDC_EXPORT_ERSETZEN_TEXT        1160
#define IDC_EXPORT_NEUE_NUMMER          1161
#define IDC_EXPORT_NEUE_NUMMER_LABEL    1162
#define IDC_EXPORT_AUTOMATIK            1163
#define IDC_EXPORT_AUTOMATIK_TEXT       1164
#define IDC_EXPORT_EU_FREI              1235
// Breaks the pattern of the choices above, whose text or label is 1 higher (1157 and 1158, 1163
// and 1164). Here the text is 1167, so adding 1 to 1235 would reach IDC_KONTO_ERWEITERT's number
// instead.
#define IDC_EXPORT_EU_FREI_TEXT         1167
#define IDD_KONTEN_AUSWAHL              209
#define IDC_AUSWAHL_TABS                1038
#define IDC_AUSWAHL_LINE                1340
#define IDC_AUSWAHL_LIST                1002
#define IDC_AUSWAHL_NEU                 1081
#define IDC_AUSWAHL_BEARBEITEN          1082
#define IDD_KONTEN_WAEHLEN              157
#define IDC_WAEHLEN_HEAD                1001
#define IDC_WAEHLEN_LIST                1002
#define IDC_WAEHLEN_ALLE                1008
#define IDC_WAEHLEN_KEINE               1009
#define IDD_SELECT_KONTO                242
#define IDC_SELECT_HEAD                 1300
#define IDC_SELECT_KONTO                1028
#define IDD_SALDO                       256
#define IDC_SALDO_HEAD                  1001
#define IDC_SALDO_KONTO                 1028
#define IDC_SALDO_LABEL                 1012
#define IDC_SALDO_BETRAG                1009
#define IDC_SALDO_BUCHUNGEN_LABEL       1365
#define IDC_SALDO_BUCHUNGEN             1029
// The labels run backwards against their fields: 1364 belongs to 1030, and 1365 to 1029. Swapping
// them by number would caption each value with the other's text.
#define IDC_SALDO_PERIODE_LABEL         1364
#define IDC_SALDO_PERIODE               1030

// The symbol of a record (ledger account, bank account)
#define IDD_SYMBOL_WAEHLEN              24638
#define IDC_SYMBOL_LIST                 49223
#define IDC_SYMBOL_KEINS                3
#define IDD_EXPORT_OPTIONEN             185
#define IDC_EXPORTOPT_HEAD              1001
#define IDC_EXPORTOPT_LIST              1002
#define IDC_EXPORTOPT_BEARBEITEN        1082
// The booking search
#define IDD_SUCHEN                      191
#define IDC_SUCHEN_HEAD                 1001
#define IDC_SUCHEN_TEXT                 1124
#define IDC_SUCHEN_KONTO                1028
#define IDC_SUCHEN_ZEITRAUM             1032
#define IDC_SUCHEN_MARKIERUNG           1054

// The EU countries page and the rates of one country
#define IDB_COUNTRY_FLAGS               243
#define IDD_LAENDER                     244
#define IDC_LAENDER_HEAD                1001
#define IDC_LAENDER_LIST                1002
#define IDD_LAND_EDIT                   245
#define IDC_LAND_HEAD                   1001
#define IDC_LAND_FLAGGE                 1011
#define IDC_LAND_STANDARD               1312
// Lies outside the run of its neighbours: the first rate and the two labels are 1312, 1313 and
// 1314, this field is 1005. A loop over the run would miss it.
#define IDC_LAND_ERMAESSIGT             1005
#define IDC_LAND_STANDARD_LABEL         1313
#define IDC_LAND_ERMAESSIGT_LABEL       1314
// The booking view (cash book, bank book, other bookings) and its view menu
#define IDD_BUCHEN_PAGE                 147
#define IDC_BUCHEN_LIST                 1002
#define IDC_BUCHEN_KONTO                1028
#define IDC_BUCHEN_CAPTION              1032
#define IDC_BUCHEN_SUMMEN               1035
#define IDC_BUCHEN_HINWEIS              1036
#define IDR_BUCHEN_ANSICHT_MENU         227
// The booking view's commands: the bar's "Bearbeiten" and "Ausgabe" drop-downs and the list's menu.
#define IDR_BUCHEN_BEARBEITEN_MENU      226
#define IDR_BUCHEN_AUSGABE_MENU         234
// Equal to IDD_BUCHEN_PAGE, the template of the page this menu belongs to. The resource type alone
// tells them apart.
#define IDR_BUCHEN_LIST_MENU            147
// The entry dialog's document link and its two menus (with and without a document).
#define IDC_BE_DOKUMENT                 1258
#define IDR_BE_DOKUMENT_MENU            232
#define IDR_BE_DOKUMENT_LEER_MENU       233
#define ID_BE_PDF_WAEHLEN               32984
// The document commands fall into two groups, 32984 to 32988 and 33106 to 33107. A range handler
// over the first group misses this command and the one for copying, so each needs its own entry.
#define ID_BE_DOKUMENT_EINFUEGEN        33106
#define ID_BE_DOKUMENT_KOPIEREN         33107
#define ID_BE_DOKUMENT_ANZEIGEN         32988
#define ID_BE_DOKUMENT_ENTFERNEN        32986

// The journal (journal, search result, filtered bookings, documents, choosing a booking)
#define IDD_JOURNAL_PAGE                161
#define IDC_JOURNAL_LIST                1002
// List, caption and totals have the booking view's numbers (1002, 1032, 1035), and the report page
// repeats them for its list, title and totals. Code common to these pages can use one set of names
// as long as the values stay aligned.
#define IDC_JOURNAL_CAPTION             1032
#define IDC_JOURNAL_SUMMEN              1035
#define IDR_JOURNAL_ANSICHT_MENU        236

// The search of the disks for data files
#define IDD_DATEIEN_SUCHEN              206
// These controls share the prefix IDC_SUCHEN_ with the booking search, IDD_SUCHEN, so the name
// does not show the dialog. A name already used there cannot be defined again with another number.
#define IDC_SUCHEN_LIST                 1002
#define IDC_SUCHEN_FERTIG               1212
#define IDC_SUCHEN_LAUFWERK             1215
#define IDC_SUCHEN_STARTEN              1216
#define IDC_SUCHEN_ABBRECHEN            1217
#define IDC_SUCHEN_ORDNER               1218
#define IDC_SUCHEN_LINE                 1340

// The chart of accounts page and its replace and delete dialogs
#define IDD_KONTEN_PAGE                 130
#define IDC_KONTEN_HEAD                 1001
#define IDC_KONTEN_LIST                 1002
#define IDR_KONTEN_MENU                 180
#define IDD_KONTO_ERSETZEN              220
#define IDC_ERSETZEN_HEAD               1001
#define IDC_ERSETZEN_VON                1029
#define IDC_ERSETZEN_NACH               1081
#define IDD_KONTO_LOESCHEN              145
#define IDC_LOESCHEN_HEAD               1001
#define IDC_LOESCHEN_SYMBOL             1011
#define IDC_LOESCHEN_KONTO              1028
// The side dialogs of the booking entry: splitting a receipt total, the
// partner's VAT id, a receipt number already in use
#define IDD_SPLITTEN                    189
#define IDC_SPLITTEN_HEAD               1001
#define IDC_SPLITTEN_BETRAG_LABEL       1178
#define IDC_SPLITTEN_BETRAG             1025
#define IDC_SPLITTEN_REST_LABEL         1177
#define IDC_SPLITTEN_REST               1175
// Sits between the remainder (1175) and its label (1177), so this button is inside any range that
// spans the two.
#define IDC_SPLITTEN_BEENDEN            1176
#define IDD_USTID                       215
#define IDC_USTID_HEAD                  1001
#define IDC_USTID_TEXT                  1225
#define IDC_USTID_EDIT                  1239
#define IDC_USTID_KEINE                 1240
#define IDD_BELEG_DOPPELT               238
#define IDC_BELEG_DOPPELT_TEXT          49158
// Text and button take the values of IDC_UNIBOX_TEXT and IDC_UNIBOX_BUTTON3. As 3 is also IDABORT,
// the caller has to read this result as the button's and not as an abort.
#define IDC_BELEG_DOPPELT_ERHOEHEN      3
// The booking card: one booking read-only, its mark and document
#define IDD_BUCHEN_SHOW                 250
#define IDC_SHOW_DATUM                  1060
#define IDC_SHOW_KONTO_BILD             1011
#define IDC_SHOW_KONTO                  1028
#define IDC_SHOW_ART                    1100
#define IDC_SHOW_BETRAG                 1025
#define IDC_SHOW_UST_SATZ               1336
#define IDC_SHOW_UST                    1237
#define IDC_SHOW_NETTO_LABEL            1337
#define IDC_SHOW_NETTO                  1027
#define IDC_SHOW_GEGEN_BILD             1012
// The second account is 1 above the first in both parts: pictures 1011 and 1012, accounts 1028 and
// 1029. Both offsets must change together if code derives the second side from the first.
#define IDC_SHOW_GEGENKONTO             1029
#define IDC_SHOW_TEXT                   1124
#define IDC_SHOW_DOKUMENT               1224
#define IDC_SHOW_STREIFEN               1334
#define IDC_SHOW_DRUCKEN                1090
#define IDC_SHOW_MARKIEREN              1054
#define IDC_SHOW_HINZUFUEGEN            1376

// New bookkeeping and the open and choose dialogs
#define IDD_NEU                         144
#define IDC_NEU_HEAD                    1001
#define IDC_NEU_HEAD2                   1002
#define IDC_NEU_NAME                    1023
#define IDC_NEU_UST                     1024
#define IDC_NEU_KONTEN                  1025
#define IDC_NEU_QUELLE                  1026
#define IDC_NEU_SATZ                    1027
#define IDC_NEU_ERMAESSIGT              1028
// Two labels are 201 above their fields (1027 to 1228, 1028 to 1229), while the third, 1230, is 2
// below its field 1232. The pairs have to be named one by one.
#define IDC_NEU_SATZ_LABEL              1228
#define IDC_NEU_ERMAESSIGT_LABEL        1229
#define IDC_NEU_FESTSCHREIBEN_LABEL     1230
#define IDC_NEU_FESTSCHREIBEN           1232
#define IDC_NEU_KASSE                   1354
#define IDC_NEU_LOGO_LINK               1366
#define IDC_NEU_LOGO                    1165
#define IDD_OPEN                        139
// The heading is 1003 here, and 1001, the heading in many other dialogs, is the caption of the
// list. Shared code that styles 1001 as the heading would style the wrong line.
#define IDC_OPEN_HEAD                   1003
#define IDC_OPEN_WAEHLEN                1017
#define IDC_OPEN_LIST_HEAD              1001
#define IDC_OPEN_LIST                   1002
#define IDC_OPEN_SUCHEN                 1218
#define ID_OPEN_DATEI_OEFFNEN           32935
#define ID_OPEN_AUS_LISTE_ENTFERNEN     32936
#define IDD_ERROR_OPEN                  135
#define IDD_NEU_ODER_OEFFNEN            136
#define IDC_WAHL_TEXT                   49158
#define IDC_WAHL_ANDERE                 1015
#define IDC_WAHL_NEU                    1016
// Also the number of IDR_PAGE_VIEW_MENU; dialog and menu are kept apart by their type.
#define IDD_OPEN_TVLX                   235
#define IDC_TVLX_HEAD                   1001
#define IDC_TVLX_ZIEL_HEAD              1002
#define IDC_TVLX_ZIEL                   1271
#define IDC_TVLX_ORDNER                 1008
#define IDR_OPEN_CONTEXT                216
// The totals page
#define IDD_SUMMEN_PAGE                 158
#define IDC_SUMMEN_KONTO                1028
#define IDC_SUMMEN_TITEL                1032
#define IDC_SUMMEN_ART                  1038
#define IDC_SUMMEN_NETTO                1039
// The same number as IDC_REPORT_CTRL, and IDC_SUMMEN_TITEL likewise equals IDC_REPORT_TITLE
// (1032), so the two pages match in these controls.
#define IDC_SUMMEN_REPORT               1067
#define IDR_SUMMEN_AUSGABE_MENU         146
#define IDR_SUMMEN_CONTEXT_MENU         159
#define IDR_SUMMEN_OPTIONEN_MENU        228

// The report page: its template, menus and the months report's list
#define IDD_REPORT_PAGE                 156
#define IDC_REPORT_CTRL                 1067
#define IDC_REPORT_TITLE                1032
#define IDC_REPORT_TABS                 1038
#define IDC_REPORT_KONTO                1028
#define IDC_REPORT_LINE                 1340
#define IDC_REPORT_LIST                 1002
#define IDC_REPORT_SUMMEN               1035
#define IDC_REPORT_RICHTUNG             1007
#define IDR_REPORT_CONTEXT_MENU         194
#define IDR_BUCHUNGEN_ANZEIGEN_MENU     231
#define IDR_REPORT_NETTO_MENU           251

// The booking entry dialog
#define IDD_BUCHEN_EDIT                 148
#define IDC_BE_HEAD                     1001
#define IDC_BE_SYMBOL                   1011
#define IDC_BE_MWST_LABEL               1013
#define IDC_BE_KONTO_LINK               1017
#define IDC_BE_TYP                      1038
// First of five consecutive entry fields, 1040 to 1044, in the order date, text, amount, MWST,
// BELEG. The type at 1038 and the account at 1049 are outside, so a check over the run does not
// cover the whole entry.
#define IDC_BE_DATUM                    1040
#define IDC_BE_TEXT                     1041
#define IDC_BE_BETRAG                   1042
#define IDC_BE_MWST                     1043
#define IDC_BE_BELEG                    1044
#define IDC_BE_NAECHSTE                 1046
#define IDC_BE_KONTO                    1049
#define IDC_BE_WECHSEL                  1051
#define IDC_BE_MARKIERUNG               1054
#define IDC_BE_LERNEN                   1138
#define IDC_BE_TYP_RAHMEN               1256
#define IDC_BE_EULAND                   1310
#define ID_BE_KALENDER                  32855
#define ID_BE_RECHNER                   32857
// The DATEV export of the journal: its dialog, the journal's export button and menu
#define IDD_DATEV_EXPORT                181
#define IDC_DATEV_HEAD                  1001
#define IDC_DATEV_HINWEIS               1166
#define IDC_DATEV_BERATER_LABEL         1141
#define IDC_DATEV_MANDANT_LABEL         1168
#define IDC_DATEV_LAENGE_LABEL          1169
#define IDC_DATEV_FEST_LABEL            1171
#define IDC_DATEV_TRENNER_LABEL         1167
// The four inputs run from 1144 to 1147, but their labels are 1141, 1168, 1169 and 1171, with no
// common offset. Disabling an input with its label needs both names.
#define IDC_DATEV_BERATER               1144
#define IDC_DATEV_MANDANT               1145
#define IDC_DATEV_LAENGE                1146
#define IDC_DATEV_FEST                  1147
#define IDC_DATEV_ZEITRAUM              1032
#define IDC_DATEV_ANZAHL                1033
#define IDC_DATEV_OPTIONEN              1030
#define IDC_DATEV_OPTIONEN_TEXT         1164
#define IDC_DATEV_MAIL                  1149
#define ID_JOURNAL_EXPORT               32955
#define ID_JOURNAL_DATEV                32868
#define IDR_JOURNAL_EXPORT_MENU         224
// The print and profit-and-loss options
#define IDD_OPTION_DRUCKEN              195
#define IDD_OPTION_GUV                  213
#define IDD_OPTION_TITEL                239
#define IDB_LINIENFARBEN                198
#define IDC_DRUCK_LINKS                 1196
#define IDC_DRUCK_RECHTS                1197
#define IDC_DRUCK_OBEN                  1198
// Part of an unbroken run from 1196 to 1202 that mixes the four sides with other settings. Only
// 1196 to 1199 are the sides; a loop over them must end here.
#define IDC_DRUCK_UNTEN                 1199
#define IDC_DRUCK_MINDEST               1200
#define IDC_DRUCK_LINIENFARBE           1201
#define IDC_DRUCK_BELEG_GROESSE         1202
#define IDC_DRUCK_BELEG                 1267
#define IDC_DRUCK_BELEG_GROESSE_LABEL   1346
#define IDC_DRUCK_TRENNZEICHEN          1189
#define IDC_DRUCK_KOPFZEILE             1347
#define IDC_GUV_UST                     1237
#define IDC_GUV_PRIVAT                  1238
#define IDC_GUV_KONTEN                  1239
#define IDC_GUV_VORJAHR                 1240
#define IDC_GUV_GRUPPEN                 1314
#define IDC_GUV_KONTEN_LINK             1017
#define IDC_GUV_TITEL                   1059
#define IDC_TITEL_HEAD                  1284
// The six titles are 1284 + n: title 4 is 1284 + 4 = 1288. With n = 0 the sum is the heading, so a
// loop has to start at 1.
#define IDC_TITEL_1                     1285
#define IDC_TITEL_2                     1286
#define IDC_TITEL_3                     1287
#define IDC_TITEL_4                     1288
#define IDC_TITEL_5                     1289
#define IDC_TITEL_6                     1290
// The statistics page.
#define IDD_STATISTIK_PAGE              207
#define IDC_STAT_LIST                   1002
#define IDC_STAT_KONTO                  1028
#define IDC_STAT_TITEL                  1032
#define IDC_STAT_FUSSNOTE               1035
#define IDC_STAT_ART                    1038
#define IDC_STAT_NETTO                  1039
#define IDC_STAT_LINIE                  1221
#define IDC_STAT_TORTE                  1223
#define IDC_STAT_LEER                   1225
#define IDR_STAT_OPTIONEN_MENU          237
// First-generation data files: the conversion dialog and the scrambling of
// the old format (resources/legacy.rc).
#define IDD_UEBERNAHME                  160
// The bitmap has the number of IDD_JOURNAL_PAGE, and the control that goes with it in name,
// IDC_UEBERNAHME_BILD, is 1066. Loading takes this id, finding the window takes the other.
#define IDB_UEBERNAHME_BILD             161
#define IDC_UEBERNAHME_HEAD             1001
#define IDC_UEBERNAHME_DATEI            1020
#define IDC_UEBERNAHME_SCHRITT          1065
// The same value as IDC_PROGRESS_BAR, although the step text differs: 1065 here, 1124 there. Only
// the bar could be driven by shared code.
#define IDC_UEBERNAHME_BALKEN           1077
#define IDC_UEBERNAHME_BILD             1066
#define IDS_ALTFORMAT_SYMBOLE           30700
// String ids are a space of their own, apart from controls and templates. This block runs without
// a gap from 30700 to 30707, so a further string continues at 30708.
#define IDS_ALTFORMAT_ALPHABET          30701
#define IDS_ALTFORMAT_UEBERSPRUNGEN     30702
#define IDS_ALTFORMAT_UNLESBAR          30703
#define IDS_ALTFORMAT_ABGESCHNITTEN     30704
#define IDS_ALTFORMAT_UNBEKANNT         30705
#define IDS_ALTFORMAT_OHNE_ID           30706
#define IDS_ALTFORMAT_BANKART           30707
// The journal's text, CSV and tax-audit exports, printing and booking commands
#define ID_JOURNAL_TEXT                 32869
#define ID_JOURNAL_CSV                  32851
#define ID_JOURNAL_GDPDU                33035
#define ID_JOURNAL_EXPORTOPTIONEN       32865
#define ID_JOURNAL_DRUCKEN              32777
#define ID_JOURNAL_AUSGABE              32853
#define ID_JOURNAL_SUCHEN               32895
#define ID_JOURNAL_ANZEIGEN             33039
#define ID_JOURNAL_BEARBEITEN           32957
#define ID_JOURNAL_BUCHUNG              33120
#define ID_JOURNAL_DOKUMENTE            33118
#define ID_JOURNAL_DOK_SPEICHERN        33114
#define IDR_JOURNAL_BUCHUNG_MENU        225
// An alias, not a number: it expands to 234 wherever it is used, so renumbering the other macro
// moves both. Since the values are equal, a switch cannot have a case for each, and a tool reading
// this header must resolve the name.
#define IDR_JOURNAL_AUSGABE_MENU        IDR_BUCHEN_AUSGABE_MENU // the books and the journal share it
#define IDR_JOURNAL_DOKUMENTE_MENU      264
// Scanning receipts (the scan dialog) and e-invoices in printouts
#define IDD_SCAN_DIALOG                 24625
#define IDB_SCAN_DREHEN                 24626
#define IDB_SCAN_VERBESSERN             24627
#define IDB_SCAN_SCANNEN                24628
// The first three bitmaps are 24604 below their buttons (49230 - 24626), but this one is 24603
// below: 49233 - 24630. Computing it by the same offset would ask for 24629.
#define IDB_SCAN_KEIN                   24630
#define IDC_SCAN_SEITE                  49170
#define IDC_SCAN_VORSCHAU               49229
#define IDC_SCAN_DREHEN                 49230
#define IDC_SCAN_VERBESSERN             49231
#define IDC_SCAN_SCANNEN                49232
#define IDC_SCAN_KEIN                   49233
// As an unsigned 16-bit id this is 65536 - 16300 = 49236, in the range of the dialog's other
// controls. Compared as an int, -16300 and 49236 differ, so both sides must have the same width
// and sign. The parentheses keep the minus with the number inside larger expressions.
#define IDC_SCAN_KEIN_BILD              (-16300)
// Stands apart from the three strings that follow at 30760 to 30762, so the scan texts cannot be
// loaded as one run.
#define IDS_SCAN_WEITERE_SEITE          29069
#define IDS_SCAN_SEITE_FEHLER           30760
#define IDS_SCAN_FEHLER                 30761
#define IDS_SCAN_EINVOICE_SEITE         30762
// Belongs with the booking entry's document commands, 2 below ID_BE_PDF_WAEHLEN. A handler that
// covers those commands from 32984 upwards leaves this one out.
#define ID_BE_DOKUMENT_SCANNEN          32982
