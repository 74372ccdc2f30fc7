#pragma once
// The design table: the look every dialog and control reads (16 flags,
// 22 resource ids, 80 colours), the command image table and the palettes
// of row and mark colours. Written on the user-interface thread at start-up
// and when the user picks another colour scheme; read without locks.
#include <cstdint>

#include "platform/WinTypes.h"

struct DesignTable {
    static constexpr int kFlagCount = 16;
    static constexpr int kIdCount = 22;
    static constexpr int kColorCount = 80;
    int32_t flags[kFlagCount];
    int32_t ids[kIdCount];
    int32_t colors[kColorCount];   ///< COLORREF values
};

/// The process-wide table (filled with the compiled-in values).
DesignTable& GetDesignTableData();

/// Flag \p i for 0..15, else 0.
int GetDesignFlag(int i);
/// Id \p i for 0..21, else 0.
int GetDesignId(int i);
/// Colour \p i for 0..79, else white.
COLORREF GetDesignColor(int i);
/// Setters ignore an index out of range.
void SetDesignFlag(int i, int value);
void SetDesignId(int i, int value);
void SetDesignColor(int i, COLORREF value);

/// Back to the compiled-in values (tests; before start-up).
void ResetDesignTable();

// ---- start-up, in this order (the application runs them before its main window) ----
/// The application base: flag 0 from the application description's gradient flag.
void ApplyApplicationBaseDesign();
/// The program's own values before the dark design.
void ApplyProgramDesign();
/// The dark Metro design's colours (the shell calls it between the two steps).
void SetDarkDesign();
/// The program's values after the dark design: the Metro style (flag 6 = 2).
void ApplyMetroDesign();
/// settings.ini [design] "classicsymbols": which symbol strips the ids name.
void ApplySymbolSet(bool classicSymbols);
/// The accent entries of scheme 0..6 (out of range held): accent colour 35,
/// its text 73, the highlight 33/51 with its text 52, flags 3, 9 and 12.
void ApplyDesignColor(int scheme);
/// ApplyDesignColor of settings.ini [design] "color" (default 5); redraws
/// the main window when there is one.
void LoadDesignColor();
/// All start-up steps with the given settings.
void InitDesignTable(bool classicSymbols, int scheme);
/// All start-up steps with the settings of settings.ini.
void InitDesignTableFromSettings();

// ---- command images ------------------------------------------------------------------
inline constexpr int kCommandImageCount = 300;
/// Sets the image of \p command (replacing an existing entry in place, else
/// taking the first free one); a full table ignores the call.
void SetCommandImage(UINT command, UINT image);
/// The image of \p command; -1 for command 0 or an unknown command.
int GetCommandImage(UINT command);
/// Empties the table (tests).
void ClearCommandImages();

// ---- palettes --------------------------------------------------------------------------
/// 0..7 light, 8..15 medium, 16..23 strong palette entries; else white.
COLORREF GetRowColor(int i);
/// Medium palette entry 0..7; else white.
COLORREF GetDesignMarkColor(int i);
/// Strong palette entry 0..7; else white.
COLORREF GetHighlightColor(int i);
