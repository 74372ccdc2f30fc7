#pragma once
// COptionDlg: the options hub, the first page shown at start-up. Its only
// control is a list of thirteen option tiles; a tile's link sends the tile's
// command. The page opens the option dialogs itself (language choice here;
// the others through their own code or a registered action, see
// shell/OptionActions.h), asks the frame for the pages behind the account,
// EU and search tiles, and lets the frame have every other command.
#include "dialogs/BasicDlg.h"

class COptionCtrl;

/// Commands of the option tiles.
inline constexpr UINT ID_OPT_BUCHHALTUNG = 32902;
inline constexpr UINT ID_OPT_DRUCK = 32904;
inline constexpr UINT ID_OPT_KONTENPLAN = 32825;
inline constexpr UINT ID_OPT_EULAENDER = 33001;
inline constexpr UINT ID_OPT_MAILVERSAND = 33099;
inline constexpr UINT ID_OPT_SENDEN = 32908;
inline constexpr UINT ID_OPT_SUCHEN = 32910;
inline constexpr UINT ID_OPT_QUITTUNG = 32999;
inline constexpr UINT ID_OPT_SICHERUNG = 33041;
inline constexpr UINT ID_OPT_SPRACHE = 53252;
inline constexpr UINT ID_OPT_UPDATE = 32828;
inline constexpr UINT ID_OPT_ZIFFERNBLOCK = 32906;
inline constexpr UINT ID_OPT_DESIGN = 33145;

class COptionDlg : public CBasicDlg
{
public:
    /// One tile: its text (title|text|link), its picture, its command.
    struct Tile {
        UINT stringId;
        int image;
        UINT command;
    };
    static const Tile kTiles[13];

    COptionDlg();
    COptionCtrl* GetTiles();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    void OnKontenplan();
    void OnEuLaender();
    void OnSuchen();
    void OnSprache();
    void OnBuchhaltung();
    void OnSicherung();
    void OnQuittung();
    void OnZiffernblock();
    void OnDesign();
    void OnDrucken();
    void OnUpdate();
    /// The internal mode's export and import of receipt numbers (two more
    /// tiles, ID_OPT_INTERN_EXPORT and ID_OPT_INTERN_IMPORT, shown only then).
    void OnInternExport();
    void OnInternImport();
    DECLARE_MESSAGE_MAP()

private:
    void PostToMainWindow(UINT command);
};
