/*
 * Numbers for bitmaps, a dialog, its controls, a menu and commands. Tests and resources must agree
 * on them, and no two are equal.
 */
#pragma once
// Ids of the control tests' resources.
#define IDB_TEST_TWOHALF    31001
#define IDB_TEST_MONO       31002
#define IDB_TEST_KEYED      31003
#define IDD_CTRL_HOST       31010
#define IDC_FIRST           31011
#define IDC_SECOND          31012
#define IDC_PICTURE         31013
#define IDC_EDIT            31014
#define IDR_CTRL_CONTEXT    31020
#define ID_CMD_COPY         31021
#define ID_CMD_PASTE        31022
#define ID_CMD_DELETE       31023
#define ID_CMD_PRINT        31024
