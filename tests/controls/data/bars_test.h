/*
 * Numbers shared by the tests and the resources they load, so both sides must agree. The commands
 * stay below 34700, from where the option tile tests number their tiles' commands.
 */
#pragma once
// Ids of the group section and option tile tests.
#define IDD_GS_HOST         31800
#define IDC_GS_GROUP        31801
#define IDR_GS_MENU         31802
#define IDD_OT_HOST         31810
#define IDC_OT_TILES        31811
#define IDS_OT_PRINT        31820
#define IDS_OT_DESIGN       31821
#define IDS_OT_TWO_PARTS    31822
#define ID_OT_PRINT         34600
#define ID_OT_DESIGN        34601
#define ID_OT_OTHER         34602
#define ID_GS_KASSE         34610
#define ID_GS_BANK          34611
#define ID_GS_BANKING       34612
#define ID_GS_JOURNAL       34613
#define ID_GS_BERICHT       34614
#define ID_GS_INNER         34615
