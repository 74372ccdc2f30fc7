/*
 * Holds the look of the program in one static table that starts as a copy of the compiled-in
 * values and is then overwritten in layers. The start-up steps write some of the same entries, so
 * the later step wins and their order decides the result. The getters and setters check the index,
 * which lets the steps and the controls use plain numbers. A second table maps commands to images,
 * and three fixed palettes supply row, mark and highlight colours.
 */
#include "controls/DesignTable.h"

#include "foundation/AppInfo.h"
#include "foundation/IniFile.h"
#include "foundation/ProgramFolders.h"
#include "foundation/UiUtil.h"
#include "foundation/Workstation.h"
#include "platform/App.h"

#include <algorithm>
#include <cstring>

namespace {

// The order is flags, ids, colours; each colour row holds ten entries, and the number behind it is
// the index of its first. Colours are COLORREFs with blue in the high byte: entry 45, 0x0000FF, is
// red.
constexpr DesignTable kCompiled = {
    {1, 0, 108, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 0},
    {0x6015, 0x6002, 0, 0x603A, 0x6001, 0x6026, 0x601D, 0x6000, 0x6039, 0, 0x6027,
     0, 0x6030, 0x601F, 0xD00A, 0x6039, 0x6058, 0x6079, 0x607B, 0x6078, 0x607A, 0x6073},
    {
        0xFFFFFF, 0x000000, 0x808080, 0xF8D6BF, 0xFFFFFF, 0x282828, 0xE0E0E0, 0xFFFFFF, 0x000000, 0xE0E0E0,  // 0
        0xD1C5BE, 0xE6E6E6, 0xFAFAFA, 0xD2D2D2, 0x000000, 0xFF0000, 0xF5F5F5, 0x000000, 0xF8D6BF, 0x282828,  // 10
        0xAE7024, 0xFFFFFF, 0xC8C8C8, 0xF0F0F0, 0xA0A0A0, 0xA96004, 0xD6AE7E, 0xFFFFFF, 0xF0F0F0, 0xC8C8C8,  // 20
        0x000000, 0xC8C8C8, 0x6B2408, 0xD6BEB5, 0x808080, 0xE6E6E6, 0xFFFFFF, 0x646464, 0x282828, 0xE0A256,  // 30
        0xFFFFFF, 0x808080, 0x824D28, 0xFFFFFF, 0x993300, 0x0000FF, 0x000000, 0xFFFFFF, 0x8CAAFF, 0x000000,  // 40
        0xDBBEA3, 0xAE7024, 0xFFFFFF, 0xF8D6BF, 0xA0A0A0, 0xA0A0A0, 0xD9E9ED, 0x282828, 0xAE7024, 0x000000,  // 50
        0x282828, 0xD0AE97, 0xF5F5F5, 0xFFF0E1, 0xFFFFFF, 0xFFFFFF, 0xF5F5F5, 0x993300, 0x282828, 0xFFFFFF,  // 60
        0x1E1E1E, 0xE4C2AB, 0x000000, 0x000000, 0x000ACD, 0xFFFFFF, 0xDCB48C, 0x993300, 0x993300, 0x323232,  // 70
    }};

// The working copy; kCompiled stays unchanged so that ResetDesignTable can restore all entries by
// one assignment.
DesignTable g_table = kCompiled;

struct CommandImage {
    uint16_t image;
    uint16_t command;
};
// Command 0 marks a free entry, so the zeroed table starts out empty.
CommandImage g_images[kCommandImageCount] = {};

constexpr COLORREF kLight[8] = {0xFFFFFF, 0xFFF4EA, 0xF4FFEA, 0xEAFFFF, 0xEAEAFF, 0xFFDCF0, 0xF5F5F5, 0xB0DBFF};
constexpr COLORREF kMedium[8] = {0xF5F5F5, 0xFFE0D6, 0xE0FFD6, 0xC2FFFF, 0xD6D6FF, 0xFFD2E1, 0xEBEBEB, 0x6496F5};
constexpr COLORREF kStrong[8] = {0xFFFFFF, 0xFFCCAA, 0xCCFFC2, 0xAAF5F5, 0xC8C8FF, 0xF0B4D2, 0xD2D2D2, 0x78AAF5};

void Color(int i, COLORREF c) { SetDesignColor(i, c); }
void Flag(int i, int v) { SetDesignFlag(i, v); }
void Id(int i, int v) { SetDesignId(i, v); }

}  // namespace

DesignTable& GetDesignTableData() { return g_table; }

int GetDesignFlag(int i) { return i >= 0 && i < DesignTable::kFlagCount ? g_table.flags[i] : 0; }
int GetDesignId(int i) { return i >= 0 && i < DesignTable::kIdCount ? g_table.ids[i] : 0; }

COLORREF GetDesignColor(int i)
{
    return i >= 0 && i < DesignTable::kColorCount ? COLORREF(g_table.colors[i]) : RGB(255, 255, 255);
}

void SetDesignFlag(int i, int value)
{
    if (i >= 0 && i < DesignTable::kFlagCount)
        g_table.flags[i] = value;
}

void SetDesignId(int i, int value)
{
    if (i >= 0 && i < DesignTable::kIdCount)
        g_table.ids[i] = value;
}

void SetDesignColor(int i, COLORREF value)
{
    if (i >= 0 && i < DesignTable::kColorCount)
        g_table.colors[i] = int32_t(value);
}

void ResetDesignTable() { g_table = kCompiled; }

void ApplyApplicationBaseDesign()
{
    Flag(0, CAppInfo::Get().m_designFlag);
}

void ApplyProgramDesign()
{
    Id(3, 163);
    Id(14, 32920);
    Flag(4, 1);
    Color(35, 0xEBD7CD);
    Flag(3, 1);
    Flag(5, 0);
    Flag(1, 2);
    Flag(2, 120);
    Color(58, 0xC8C8C8);
    Color(39, 0xFFF4EA);
    Color(40, 0x1E1E1E);
    Color(0, 0xFFFFFF);
    Color(53, 0xFFFFFF);
    Color(2, 0xC8C8C8);
    Color(55, 0xFFFFFF);
    Color(56, 0xFFFFFF);
    Color(54, 0xC8C8C8);
    // Copies the value colour 1 has at this moment. From the compiled-in table that is 0x000000;
    // SetDarkDesign later changes colour 1 to 0x141414, but colour 57 keeps the copy.
    Color(57, GetDesignColor(1));
    Color(20, 0xFFFFFF);
    Color(21, 0x1E1E1E);
    Color(25, 0xC8C8C8);
    Color(26, 0xD6AE7E);
    Color(27, 0xAA5014);
    Color(78, 0x008000);
    Color(79, 0x505050);
    Color(28, 0xFFFFFF);
    Color(29, 0xFFFFFF);
}

void SetDarkDesign()
{
    Flag(6, 1);
    Color(35, 0x3C3C3C);
    Color(73, 0xFFFFFF);
    Flag(3, 1);
    Color(53, 0xFFFFFF);
    Color(68, 0x141414);
    Color(2, 0xA0A0A0);
    Color(0, 0xFFFFFF);
    Color(1, 0x141414);
    Color(3, 0xFFFFFF);
    Color(60, 0x141414);
    Color(4, 0xFFFFFF);
    Color(6, 0xC8C8C8);
    Color(5, 0x141414);
    Color(28, 0xFFFFFF);
    Color(30, 0x141414);
    Color(33, 0x815F4C);
    Color(51, 0x815F4C);
    Color(32, 0xFFFFFF);
    Color(52, 0xFFFFFF);
    Color(20, 0xFFFFFF);
    Color(21, 0x141414);
    Color(25, 0xD2D2D2);
    Color(26, AddToColor(0x3C3C3C, 100));
    Color(23, 0xF5F5F5);
    Color(22, 0xA0A0A0);
    Color(24, 0x787878);
    // Picks white or near-black text by the luminance of colour 26, which must therefore be set
    // first. In the full start-up ApplyMetroDesign replaces both colours again.
    Color(27, GetLuminance(GetDesignColor(26)) < 151 ? 0xFFFFFF : 0x141414);
}

// Must follow SetDarkDesign, which sets flag 6 to 1 and writes colours 26 and 27 as well. Id 8 is
// replaced again by ApplySymbolSet; id 13 keeps the value from here only with the classic symbols.
void ApplyMetroDesign()
{
    Flag(6, 2);
    Id(13, 0x607C);
    Id(8, 0x607D);
    Color(26, 0x1E140A);
    Color(27, 0xFFFFFF);
    Color(58, 0xEBDCD2);
}

void ApplySymbolSet(bool classicSymbols)
{
    Id(3, 163);
    // The classic branch touches only id 8 (and id 3 above). Ids 13 and 17 to 21 and colour 76
    // keep what they held before, so going back from the other set takes a reset and a new
    // start-up run.
    if (classicSymbols) {
        Id(8, 162);
        return;
    }
    Id(8, 262);
    Id(13, 0x608F);
    Id(17, 0x6089);
    Id(18, 0x608B);
    Id(19, 0x608A);
    Id(20, 0x608C);
    Id(21, 0x608D);
    Color(76, 0x414141);
}

// Runs last at start-up because it overrides colours 33, 35, 51, 52 and 73 from SetDarkDesign. It
// writes the same entries for each scheme, so it can be called again alone when the scheme
// changes.
void ApplyDesignColor(int scheme)
{
    const DesignColorChoice c = GetDesignColorChoice(scheme);
    Flag(9, 0);
    Color(35, c.color);
    Flag(12, c.light ? 1 : 0);
    Flag(3, c.notBlack ? 1 : 0);
    Color(73, c.colorText);
    Color(51, c.accent);
    Color(33, c.accent);
    Color(52, c.accentText);
}

void LoadDesignColor()
{
    ApplyDesignColor(LoadDesignColorChoice().scheme);
    // At start-up there is no main window yet, and only the table is filled. Later the window and
    // all its children repaint before the call returns.
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        main->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void InitDesignTable(bool classicSymbols, int scheme)
{
    ApplyApplicationBaseDesign();
    ApplyProgramDesign();
    SetDarkDesign();
    ApplyMetroDesign();
    ApplySymbolSet(classicSymbols);
    ApplyDesignColor(scheme);
}

void InitDesignTableFromSettings()
{
    const CString ini = GetSettingsFile("settings.ini");
    ApplyApplicationBaseDesign();
    ApplyProgramDesign();
    SetDarkDesign();
    ApplyMetroDesign();
    // Only the value 1 selects the classic symbols; a missing entry reads as 0.
    ApplySymbolSet(ReadIniInt("design", "classicsymbols", 0, ini) == 1);
    LoadDesignColor();
}

void SetCommandImage(UINT command, UINT image)
{
    // Looks for an existing entry through the whole table before a free one is taken, so a command
    // does not end up with two images. Commands are compared by their low 16 bits.
    for (CommandImage& e : g_images)
        if (e.command == uint16_t(command) && command != 0) {
            e.image = uint16_t(image);
            return;
        }
    for (CommandImage& e : g_images)
        if (e.command == 0) {
            e.command = uint16_t(command);
            e.image = uint16_t(image);
            return;
        }
}

int GetCommandImage(UINT command)
{
    // Without this test command 0 would match a free entry and return its image instead of -1.
    if (command == 0)
        return -1;
    for (const CommandImage& e : g_images)
        if (e.command == uint16_t(command))
            return e.image;
    return -1;
}

void ClearCommandImages() { std::memset(g_images, 0, sizeof g_images); }

// The index runs through the three palettes in turn: 10 is past the eight light colours and gives
// kMedium[2], 0xE0FFD6.
COLORREF GetRowColor(int i)
{
    if (i >= 0 && i < 8)
        return kLight[i];
    if (i >= 8 && i < 16)
        return kMedium[i - 8];
    if (i >= 16 && i < 24)
        return kStrong[i - 16];
    return 0xFFFFFF;
}

COLORREF GetDesignMarkColor(int i) { return i >= 0 && i < 8 ? kMedium[i] : 0xFFFFFF; }
COLORREF GetHighlightColor(int i) { return i >= 0 && i < 8 ? kStrong[i] : 0xFFFFFF; }
