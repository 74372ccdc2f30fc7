#pragma once
// CHomeDlg: the home page, the start screen. On the left the open
// bookkeeping's name as a link to the file commands, the program version
// (or the bookkeeping's logo), a list of messages that need attention
// (marked bookings, bookings with a doubtful date, bank transactions still
// to book), a large clock and the long date; on the right a panel of tiles
// that lead to the main pages, and a link that chooses the page's colours.
// The page paints itself in one of four colour schemes (data.ini
// "HomeColor"); a change rebuilds it through the main window.
#include <cstdint>
#include <functional>

#include "controls/GridLayout.h"
#include "controls/ImageControl.h"
#include "dialogs/MainChildDlg.h"
#include "foundation/Datum.h"
#include "foundation/MyArrays.h"
#include "shell/MListCtrl.h"
#include "shell/MetroStartCtrl.h"

/// What the home page needs of the bank accounts and their transactions.
/// The banking part of the program installs it; without it the page shows
/// no messages about bank transactions.
struct HomeBankingSource {
    /// Unbooked transactions per bank account id, in the order the accounts are first met.
    std::function<void(CDWordMap& open)> countOpenTransactions;
    /// Name and record id of every stored bank account.
    std::function<void(CNameValueList& names)> listBankAccounts;
    /// The online banking page will show tab \p tab of bank account \p kontoId.
    std::function<void(int32_t tab, int32_t kontoId)> selectBankingPage;
};
void SetHomeBankingSource(HomeBankingSource source);
const HomeBankingSource& GetHomeBankingSource();

/// The page colour of home colour \p scheme (0 black, 1 white, 2 red, 3 blue; else black).
COLORREF GetHomePageColor(int scheme);
/// The two image lists of the tile panel, kept while the program runs.
CNewImageList& GetHomeTileImages();
CNewImageList& GetHomeTileHoverImages();

class CHomeDlg : public CMainChildDlg
{
public:
    /// Message kinds (the message list's item values); bank accounts from 3 on.
    enum { kMsgMarked = 1, kMsgDoubtfulDate = 2, kMsgFirstBank = 3 };
    /// Tile sets.
    enum { kTilesMain = 0, kTilesEvaluations = 1, kTilesSettings = 2 };

    CHomeDlg();

    void BuildTiles();
    void ShowFileText();
    void UpdateClock();
    void CountMessages();
    void FillMessages();
    void ApplyLayout() override;
    void DrawBackground(CDC* dc, const RECT& clip) override;

    int m_marginLeft = 20, m_marginTop = 20, m_marginRight = 20, m_marginBottom = 20;
    CGridLayout m_outerGrid;
    CGridLayout m_innerGrid;
    CMetroStartCtrl m_tiles;
    int m_shownHour = -1;
    int m_shownMinute = 0;
    CDatum m_shownDate;
    UINT_PTR m_timerId = 0;
    CUIntArray m_excluded;
    int m_firstPaint = 1;
    CImageControl m_logo;
    CMListCtrl m_messages;
    int m_tileMode = kTilesMain;
    int m_markedCount = 0;
    int m_doubtfulCount = 0;
    CDWordMap m_openTransactions;
    CNameValueList m_bankNames;
    COLORREF m_pageColor;
    COLORREF m_pageTextColor;

protected:
    BOOL OnInitDialog() override;
    void OnFileLink();
    void OnCustomizeView();
    void OnVersionText();
    void OnMessageDblClk();
    void OnTileBack();
    void OnTileEvaluations();
    void OnTileSettings();
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    bool IsWhitePage() const;
    int DuX(int units) const;
    int DuY(int units) const;
    void SetUpTexts();
    void PostToMainWindow(UINT command);
};
