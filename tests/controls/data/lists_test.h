/*
 * Numbers that tie the list tests to their resources. They lie between 31100 and 31140, except
 * IDC_LIST_RECORDS, ID_LIST_CSV and ID_LIST_PRINT, which need separate care against clashes.
 */
#pragma once
// Ids of the list tests' resources.
#define IDD_LIST_PAGE       31100
#define IDC_LIST_RECORDS    1002
#define IDC_LIST_TOTALS     31102
#define IDR_LIST_CONTEXT    31110
#define ID_LIST_EDIT        31111
#define ID_LIST_DELETE      31112
#define ID_LIST_COPY        31113
#define IDS_LIST_TITLE0     31120
#define IDS_LIST_TITLE1     31121
#define IDS_LIST_TITLE2     31122
#define IDD_LIST_DIALOG     31130
#define IDC_LIST_GROUPED    31131
#define IDC_LIST_SUMS       31132
#define IDR_LIST_EXPORT     31140
#define ID_LIST_CSV         32851
#define ID_LIST_PRINT       32777
