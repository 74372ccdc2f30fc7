#pragma once
// Ids of the report control tests' resources.
#define IDD_REPORT_TEST        31500
#define IDC_REPORT_VIEW        1067
#define IDR_REPORT_CONTEXT     31510
#define ID_RT_BUCHUNGEN        32862
#define ID_RT_VORJAHR          32899
#define ID_RT_DRUCKEN          32777
#define ID_RT_ENTER            31520
