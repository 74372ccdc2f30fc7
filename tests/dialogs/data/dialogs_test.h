/*
 * Numbers the test dialogs, their controls and the context menu commands; two controls use 1004
 * and 1005, apart from the 30100 range of the other ids.
 */
#pragma once
// Ids of the dialog framework's test resources.
#define IDD_DLG_KONTO       30100
#define IDD_DLG_FIXED       30101
#define IDD_DLG_PLAIN       30102
#define IDD_DLG_PAGE        30103
#define IDC_HEAD            30110
#define IDC_NUMMER          1004
#define IDC_NAME            1005
#define IDC_GESPERRT        30111
#define IDC_LEER            30112
#define IDC_BEZEICHNUNG     30113
#define IDC_AUSSEN          30114
#define IDC_HINWEIS         30115
#define IDR_DLG_CONTEXT     30120
#define ID_CTX_COPY         30121
#define ID_CTX_PASTE        30122
#define ID_CTX_DELETE       30123
#define ID_CTX_MORE         30124
