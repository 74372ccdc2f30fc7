// Ids of the test resource script (test range 9000..9999).
#define IDD_PLATFORM_TEST       9001
// Each kind of id has a hundred of its own: controls from 9101, the bitmap 9201, accelerators
// 9301, the menu 9401, commands from 9501. A new id can follow the last of its group.
#define IDC_NAME                9101
#define IDC_AMOUNT              9102
#define IDC_KIND                9103
#define IDC_NOTE                9104
#define IDC_LOCKED              9105
#define IDC_SWATCH              9106
#define IDC_CASH                9107
#define IDC_BANK                9108
#define IDC_PROGRESS            9109
#define IDC_LOGO                9110
#define IDB_PLATFORM_TEST       9201
#define IDR_PLATFORM_TEST_ACCEL 9301
#define IDR_PLATFORM_TEST_MENU  9401
#define ID_TEST_SEARCH          9501
#define ID_TEST_PRINT           9502
#define ID_TEST_OPEN            9503
