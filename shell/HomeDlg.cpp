/*
 * Builds the start page: file name, logo or version, messages, clock, date and a set of command
 * tiles, placed by two nested grids. OnInitDialog fills the grids, then the controls, and lays
 * everything out at its end; afterwards a timer drives UpdateClock, and BuildTiles exchanges the
 * tiles in place when their mode changes. What leads away from the page is a command to the main
 * window. The colour flag is read in the constructor, so a new colour needs a newly made page,
 * which is why OnCustomizeView posts kShowHome.
 */
#include "shell/HomeDlg.h"

#include "cashbook/Buchung.h"
#include "cashbook/JournalFilter.h"
#include "controls/DesignTable.h"
#include "controls/ImageLists.h"
#include "controls/PopupCmdList.h"
#include "controls/UiFonts.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/AppInfo.h"
#include "foundation/FilePath.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Stammdaten.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "foundation/Uhrzeit.h"
#include "foundation/Workstation.h"
#include "platform/App.h"
#include "platform/Dc.h"
#include "shell/ShellValues.h"
#include "store/DataFile.h"
#include "store/OptionTable.h"
#include "resources/resource.h"

#include <algorithm>
#include <utility>

// Three tile commands are handled by the page itself: 33082 and 32959 switch to another set of
// tiles, 33080 goes back to the main set. The other tile commands have no entry here.
BEGIN_MESSAGE_MAP(CHomeDlg, CMainChildDlg)
    ON_BN_CLICKED(IDC_HOME_FILE, &CHomeDlg::OnFileLink)
    ON_BN_CLICKED(IDC_HOME_CUSTOMIZE, &CHomeDlg::OnCustomizeView)
    ON_BN_CLICKED(IDC_HOME_VERSION, &CHomeDlg::OnVersionText)
    ON_BN_DOUBLECLICKED(IDC_HOME_MESSAGES, &CHomeDlg::OnMessageDblClk)
    ON_COMMAND(33080, &CHomeDlg::OnTileBack)
    ON_COMMAND(33082, &CHomeDlg::OnTileEvaluations)
    ON_COMMAND(32959, &CHomeDlg::OnTileSettings)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr UINT kClockTimer = 89;
constexpr UINT kClockInterval = 15000;
constexpr int kShowMessagesOption = 45;
constexpr int kLogoOption = 49;
// What the page posts to the main window.
constexpr UINT kAbout = 57664;
constexpr UINT kShowHome = 33020;
constexpr UINT kShowJournalFiltered = 33012;
constexpr UINT kShowBanking = 32785;
// Entry i belongs to entry i of the list of recent files; OnFileLink relies on the five places.
constexpr UINT kRecentFileCommands[5] = {32806, 32808, 32810, 32812, 32813};

// One cell of the tile area. A COLORREF holds red in its lowest byte, so 0x3C3CA0 is red 160,
// green 60, blue 60. BuildTiles ignores image and colour when the command is 0.
struct TileDef {
    int command;   ///< 0: an empty cell
    int image;
    COLORREF color;
};
const TileDef kMainTiles[] = {{32782, 20, 0x3C3CA0}, {32783, 21, 0xC83C78}, {33047, 18, 0x32AA82},
                              {33123, 24, 0xDC7864}, {32790, 15, 0xA06428}, {33101, 14, 0x3264C8},
                              {32893, 27, 0x8C8C28}, {33082, 6, 0x64B450},  {32772, 30, 0x64B450},
                              {32959, 8, 0x1E1E1E}};
// Empty cells fill this table and the next up to the ten cells of kMainTiles. Tile 33080 has to
// stay in both, as it is the tile that leads back to the main set.
const TileDef kEvaluationTiles[] = {{0, -1, 0}, {33080, 23, 0x3C3CA0}, {0, -1, 0}, {32792, 5, 0x64B450},
                                    {0, -1, 0}, {32793, 6, 0xA06428},  {0, -1, 0}, {32791, 1, 0x3264C8},
                                    {0, -1, 0}, {0, -1, 0}};
const TileDef kSettingsTiles[] = {{0, -1, 0}, {33080, 23, 0x3C3CA0}, {0, -1, 0}, {32800, 8, 0x1E1E1E},
                                  {0, -1, 0}, {32920, 12, 0xDC7864}, {0, -1, 0}, {0, -1, 0},
                                  {0, -1, 0}, {0, -1, 0}};

// Made at the first use, so the callbacks can be set before any page exists. Until then they are
// empty, and each use here tests before it calls.
HomeBankingSource& BankingSource()
{
    static HomeBankingSource source;
    return source;
}

// Finds a control and gives null when the id is missing or of another class. The call with a
// single text, as in ShowFileText, is a different function, which prepares a text for use within
// mark-up.
CHtmlTextCtrl* MarkupText(CWnd* page, int id)
{
    return dynamic_cast<CHtmlTextCtrl*>(page->GetDlgItem(id));
}

void SetBaseFont(CHtmlTextCtrl* text, int size)
{
    GetUiLogFont(&text->m_baseFont, size);
}

}  // namespace

void SetHomeBankingSource(HomeBankingSource source) { BankingSource() = std::move(source); }

const HomeBankingSource& GetHomeBankingSource() { return BankingSource(); }

// Red is the lowest byte here too: 2 is a dark red (80, 10, 10) and 3 a dark blue (30, 50, 90).
COLORREF GetHomePageColor(int scheme)
{
    switch (scheme) {
    case 1: return 0xFFFFFF;
    case 2: return 0x0A0A50;
    case 3: return 0x5A321E;
    default: return 0x3C3C3C;   // 0 and any value out of range
    }
}

// Kept between pages, so that reopening the page need not make the symbols again; OnInitDialog and
// OnCustomizeView drop them when the look changes.
CNewImageList& GetHomeTileImages()
{
    static CNewImageList images;
    return images;
}

CNewImageList& GetHomeTileHoverImages()
{
    static CNewImageList images;
    return images;
}

CHomeDlg::CHomeDlg() : CMainChildDlg(IDD_HOME_PAGE)
{
    m_pageColor = GetHomePageColor(GetHomeColorFlag());
    // The text turns white on a page of luminance 150 or less, so this must follow the page
    // colour.
    m_pageTextColor = GetLuminance(m_pageColor) <= 150 ? RGB(255, 255, 255) : RGB(20, 20, 20);
    // DrawBackground leaves the rectangles of these controls unpainted after the first time, so
    // each of them has to paint its own background.
    for (UINT id : {IDC_HOME_TILES, IDC_HOME_FILE, IDC_HOME_CLOCK, IDC_HOME_DATE, IDC_HOME_CUSTOMIZE})
        m_excluded.Add(id);
}

bool CHomeDlg::IsWhitePage() const { return GetLuminance(m_pageColor) > 250; }

// Dialog units to pixels, rounded down: 4 units are one average character, so 10 units at 7 pixels
// a character are 17. DuY counts 8 units to a line.
int CHomeDlg::DuX(int units) const { return units * m_avgCharWidth / 4; }

int CHomeDlg::DuY(int units) const { return units * m_lineHeight / 8; }

BOOL CHomeDlg::OnInitDialog()
{
    CMainChildDlg::OnInitDialog();

    m_innerGrid.m_spacingX = DuX(10);
    m_innerGrid.m_spacingY = 0;
    m_innerGrid.m_columnSizes = {DuX(15), -1, DuX(30)};
    m_innerGrid.m_rowSizes = {DuY(15), DuY(70), DuY(50), DuY(20), -1, DuY(80), DuY(40)};
    // Version and logo share one cell; ShowFileText shows one of them and sets the height of this
    // row, entry 1 of the row sizes.
    m_innerGrid.AddWindow(IDC_HOME_VERSION, 1, 1, 1, 1, 0, 0, 0, DuY(10));
    m_innerGrid.AddWindow(IDC_HOME_LOGO, 1, 1, 1, 1, 0, 0, 0, DuY(5));
    m_innerGrid.AddWindow(IDC_HOME_FILE, 1, 2);
    m_innerGrid.AddWindow(IDC_HOME_MESSAGES, 1, 4, 1, 1, -5, 0, 0, DuY(10));
    m_innerGrid.AddWindow(IDC_HOME_CLOCK, 1, 5);
    m_innerGrid.AddWindow(IDC_HOME_DATE, 1, 6);

    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, 120);
    int tileColumn = 64, unused = 0;
    DpiScaleSize(tileColumn, unused);
    m_outerGrid.m_spacingX = DuX(10);
    m_outerGrid.m_spacingY = 0;
    // 64 pixels scaled to the screen plus 32 average characters: at 8 pixels each and no scaling,
    // 64 + 256 = 320.
    m_outerGrid.m_columnSizes = {-1, tileColumn + 32 * int(tm.tmAveCharWidth)};
    m_outerGrid.m_rowSizes = {-1, DuY(16)};
    // The outer grid gets a pointer, so a later change to the inner grid's rows takes effect with
    // the next ApplyLayout.
    m_outerGrid.AddGrid(&m_innerGrid, 0, 0, 1, 2, 0, DuY(5), 0, DuY(5));
    m_outerGrid.AddWindow(IDC_HOME_TILES, 1, 0, 1, 1, 0, DuY(20), 0, DuY(5));
    m_outerGrid.AddWindow(IDC_HOME_CUSTOMIZE, 1, 1, 1, 1, 0, 0, DuX(14), DuY(5));

    if (m_logo.Attach(IDC_HOME_LOGO, this))
        m_logo.m_align = 0;
    SetUpTexts();

    if (m_messages.SubclassDlgItem(IDC_HOME_MESSAGES, this)) {
        m_messages.m_columnChars.Add(20);
        m_messages.m_columnFormats.Add(0);
        m_messages.m_stretchColumn = 0;
        m_messages.m_linesPerRow = 2;
        m_messages.m_background1 = m_messages.m_background2 = m_pageColor;
        m_messages.m_textColor = m_pageTextColor;
        m_messages.m_grayText = IsWhitePage() ? RGB(100, 100, 100) : RGB(200, 200, 200);
        m_messages.m_fontSize1 = DpiUnscale(12, 11);
        m_messages.m_fontSize2 = DpiUnscale(10, 9);
        CRect r;
        m_messages.GetClientRect(&r);
        m_messages.RecalcLayout(r);
    }

    if (m_tiles.Attach(IDC_HOME_TILES, this)) {
        const bool classic = GetClassicSymbolsFlag() != 0;
        if (IsWhitePage())
            m_tiles.m_stripId = classic ? IDB_HOME_TILES_CLASSIC_LIGHT : IDB_HOME_TILES_LIGHT;
        else
            m_tiles.m_stripId = classic ? IDB_HOME_TILES_CLASSIC_DARK : IDB_HOME_TILES_DARK;
        // The kept symbols serve only the look they were made for.
        static std::pair<UINT, COLORREF> builtFor{0, 0};
        // The colour counts as well as the strip: the dark schemes use the same strip on different
        // page colours.
        if (builtFor != std::make_pair(m_tiles.m_stripId, m_pageColor)) {
            GetHomeTileImages().DeleteImageList();
            GetHomeTileHoverImages().DeleteImageList();
            builtFor = {m_tiles.m_stripId, m_pageColor};
        }
        CNewImageList& images = GetHomeTileImages();
        m_tiles.m_images = &images;
        m_tiles.m_hoverImages = &GetHomeTileHoverImages();
        m_tiles.m_stripImageSize = 48;
        if (images.GetImageCount() > 0)
            m_tiles.m_imageSize = GetImageListImageSize(images).cx;
        m_tiles.m_background = m_pageColor;
        m_tiles.m_style = IsWhitePage() ? 1 : 0;
        m_tiles.m_columns = 2;
        m_tiles.m_tileBase = IsWhitePage() ? RGB(255, 255, 255) : 1;
        m_tiles.SetInitialWidth();
        BuildTiles();
    }

    ShowFileText();
    UpdateClock();
    if (CHtmlTextCtrl* version = MarkupText(this, IDC_HOME_VERSION)) {
        // Here 7.00 is only a placeholder in the control's text; if it is changed there, the
        // version is no longer put in.
        CString text = version->GetWindowTextString();
        text.Replace("7.00", GetVersionText());
        version->SetWindowText(text);
    }
    m_timerId = SetTimer(kClockTimer, kClockInterval, nullptr);
    if (GetOptionTable().GetInt(kShowMessagesOption, 0) != 0) {
        CountMessages();
        FillMessages();
    }
    ApplyLayout();
    return TRUE;
}

void CHomeDlg::SetUpTexts()
{
    for (int id : {IDC_HOME_VERSION, IDC_HOME_FILE, IDC_HOME_CLOCK, IDC_HOME_DATE, IDC_HOME_CUSTOMIZE})
        if (CHtmlTextCtrl* text = MarkupText(this, id)) {
            text->m_background = m_pageColor;
            text->m_textColor = m_pageTextColor;
        }
    if (CHtmlTextCtrl* version = MarkupText(this, IDC_HOME_VERSION)) {
        SetBaseFont(version, DpiUnscale(110, 100));
        version->m_sideStrip = IDB_VERSION_ICON;
        version->m_sideSymbol = 0;
        version->m_sideSymbolSize = 32;
        version->m_textColor = IsWhitePage() ? RGB(70, 70, 70) : RGB(200, 200, 200);
    }
    if (CHtmlTextCtrl* file = MarkupText(this, IDC_HOME_FILE)) {
        file->m_fontSize = file->m_bigFontSize = DpiUnscale(180, 160);
        SetBaseFont(file, DpiUnscale(140, 120));
        if (!IsWhitePage())
            file->m_linkColor = m_pageTextColor;
    }
    if (CHtmlTextCtrl* clock = MarkupText(this, IDC_HOME_CLOCK))
        clock->m_fontSize = DpiUnscale(480, 400);
    if (CHtmlTextCtrl* date = MarkupText(this, IDC_HOME_DATE)) {
        date->m_fontSize = DpiUnscale(240, 200);
        date->m_minFontSize = 120;   // a narrow window keeps the date on one line
    }
    if (CHtmlTextCtrl* customize = MarkupText(this, IDC_HOME_CUSTOMIZE)) {
        SetBaseFont(customize, 80);
        customize->m_fontSize = 100;
        customize->m_linkColor = m_pageTextColor;
    }
}

void CHomeDlg::ApplyLayout()
{
    CRect client;
    GetClientRect(&client);
    // A layout may be asked for before OnInitDialog has filled the grids; the empty column sizes
    // show that.
    if (client.Width() < 1 || client.Height() < 1 || m_outerGrid.m_columnSizes.empty())
        return;
    m_outerGrid.Layout(client.left + m_marginLeft, client.top + m_marginTop, client.right - m_marginRight,
                       client.bottom - m_marginBottom);
    m_outerGrid.Apply(this);
}

void CHomeDlg::DrawBackground(CDC* dc, const RECT& clip)
{
    const int saved = dc->SaveDC();
    const CRect clipRect(clip);
    if (!clipRect.IsRectEmpty())
        dc->IntersectClipRect(&clipRect);
    // The first time the whole page is filled, because nothing has been drawn under the controls
    // yet.
    if (m_firstPaint) {
        m_firstPaint = 0;
    } else {
        // Around the texts and tiles only, so that they do not flicker.
        for (int i = 0; i < m_excluded.GetSize(); ++i) {
            CWnd* child = GetDlgItem(int(m_excluded[i]));
            // The place of a hidden control must be painted, or its old picture would stay.
            if (!child || !child->IsWindowVisible())
                continue;
            CRect r;
            child->GetWindowRect(&r);
            ScreenToClient(&r);
            dc->ExcludeClipRect(&r);
        }
    }
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_pageColor);
    dc->RestoreDC(saved);
}

void CHomeDlg::BuildTiles()
{
    if (!m_tiles.GetSafeHwnd())
        return;
    m_tiles.SetRedraw(FALSE);
    m_tiles.RemoveAll();
    const TileDef* tiles = kMainTiles;
    int count = int(std::size(kMainTiles));
    if (m_tileMode == kTilesEvaluations) {
        tiles = kEvaluationTiles;
        count = int(std::size(kEvaluationTiles));
    } else if (m_tileMode == kTilesSettings) {
        tiles = kSettingsTiles;
        count = int(std::size(kSettingsTiles));
    }
    for (int i = 0; i < count; ++i) {
        if (tiles[i].command)
            m_tiles.AddTile(tiles[i].command, tiles[i].image, tiles[i].color);
        else
            m_tiles.AddGap();
    }
    m_tiles.SetRedraw(TRUE);
    m_tiles.RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CHomeDlg::ShowFileText()
{
    // The file's name is shown as it is, none of it taken for a tag.
    CString name = MarkupText(GetFileNamePart(GetCurrentDataFile()));
    // Without a name string 457 stands in, so the link keeps a text to click.
    if (name.IsEmpty())
        LoadStringTranslated(name, 457);
    CString heading;
    LoadStringTranslated(heading, 458);
    CString text;
    text.Format("<h1>%s</h1><br><link>%s</link>", heading.GetString(), name.GetString());
    if (CHtmlTextCtrl* file = MarkupText(this, IDC_HOME_FILE)) {
        file->SetWindowText(text);
        file->Invalidate();
    }

    const CString logo = GetOptionTable().GetString(kLogoOption);
    int height = DuY(37);
    if (!logo.IsEmpty()) {
        // The row follows the picture within limits: with a line of 16 pixels they are 74 and 180,
        // so a picture 120 high gets 120, one of 300 gets 180 and one of 40 gets 74.
        if (m_logo.GetSafeHwnd() && m_logo.LoadBase64(logo) && !m_logo.m_image.IsNull())
            height = std::max(DuY(37), std::min(DuY(90), m_logo.m_image.GetHeight()));
    } else if (m_logo.GetSafeHwnd()) {
        m_logo.ClearImage();
    }
    // The row starts at DuY(70), so the first call during OnInitDialog usually changes it; later
    // ones move the page only for another height.
    if (m_innerGrid.m_rowSizes.size() > 1 && m_innerGrid.m_rowSizes[1] != height) {
        m_innerGrid.m_rowSizes[1] = height;
        ApplyLayout();
    }
    if (CWnd* version = GetDlgItem(IDC_HOME_VERSION))
        version->ShowWindow(logo.IsEmpty() ? SW_SHOW : SW_HIDE);
    if (m_logo.GetSafeHwnd())
        m_logo.ShowWindow(logo.IsEmpty() ? SW_HIDE : SW_SHOW);
}

void CHomeDlg::UpdateClock()
{
    const CDatum today = GetToday();
    CUhrzeit now;
    now.SetNowCorrected();
    // A negative hour means nothing is shown yet. Otherwise only a new minute repaints, so the
    // ticks in between draw nothing and the clock does not flicker.
    if (m_shownHour < 0 || now.GetHour() != m_shownHour || now.GetMinute() != m_shownMinute) {
        if (CWnd* clock = GetDlgItem(IDC_HOME_CLOCK)) {
            clock->SetWindowText("<h1>" + now.Format());
            clock->Invalidate();
        }
        m_shownHour = now.GetHour();
        m_shownMinute = now.GetMinute();
    }
    if (!m_shownDate.IsSet() || m_shownDate != today) {
        if (CWnd* date = GetDlgItem(IDC_HOME_DATE)) {
            date->SetWindowText("<h1>" + today.FormatLong());
            date->Invalidate();
        }
        m_shownDate = today;
    }
}

void CHomeDlg::CountMessages()
{
    m_markedCount = 0;
    m_doubtfulCount = 0;
    const CDatum today = GetToday();
    const CDatum first(1, 1, 2000);
    CBuchung b;
    while (b.ReadNext()) {
        if (b.m_markierung > 0)
            ++m_markedCount;
        // Both limits still count as good: 1 January 2000 and today are not doubtful, tomorrow is.
        // A booking without a date is left out.
        if (b.m_datum.IsSet() && (b.m_datum < first || b.m_datum > today))
            ++m_doubtfulCount;
    }
    m_openTransactions.RemoveAll();
    const HomeBankingSource& source = GetHomeBankingSource();
    if (source.countOpenTransactions)
        source.countOpenTransactions(m_openTransactions);
    if (m_openTransactions.GetCount() > 0) {
        m_bankNames.RemoveAll();
        if (source.listBankAccounts)
            source.listBankAccounts(m_bankNames);
    }
}

// Adds to the list without clearing it, so a second call on the same page would show the messages
// twice. CountMessages has to run before it.
void CHomeDlg::FillMessages()
{
    if (!m_messages.GetSafeHwnd())
        return;
    m_messages.m_redrawLocked = 1;
    CString heading, detail, text;
    if (m_markedCount > 0) {
        LoadStringTranslated(heading, 482);
        FormatStringId(detail, 494, m_markedCount);
        text.Format("%s\n<gray>%s", heading.GetString(), detail.GetString());
        m_messages.AddItem(text, kMsgMarked, GetMarkColor(2));
    }
    if (m_doubtfulCount > 0) {
        LoadStringTranslated(heading, 495);
        FormatStringId(detail, 498, m_doubtfulCount);
        text.Format("%s\n<gray>%s", heading.GetString(), detail.GetString());
        m_messages.AddItem(text, kMsgDoubtfulDate, GetMarkColor(1));
    }
    for (int i = 0; i < m_openTransactions.GetCount(); ++i) {
        // Account names are data, so they go through MarkupText before they stand beside tags.
        heading = MarkupText(m_bankNames.GetNameOfValue(m_openTransactions.GetKeyAt(i)));
        const int count = m_openTransactions.GetValueAt(i);
        if (count == 1)
            LoadStringTranslated(detail, 497);
        else
            FormatStringId(detail, 496, count);
        text.Format("%s\n<gray>%s", heading.GetString(), detail.GetString());
        // The position travels in the value: the third account gets kMsgFirstBank + 2. It stays
        // valid only while m_openTransactions is not counted again.
        m_messages.AddItem(text, kMsgFirstBank + i, GetMarkColor(4));
    }
    m_messages.m_redrawLocked = 0;
    m_messages.m_layoutInvalid = 1;
    // With messages the list is in the Tab order: the arrows choose one, Enter opens it.
    if (m_messages.GetCount() > 0)
        m_messages.ModifyStyle(0, WS_TABSTOP);
    m_messages.RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_INVALIDATE);
}

void CHomeDlg::PostToMainWindow(UINT command)
{
    // Posted, so the handler that asks for it returns before the main window acts and perhaps
    // replaces this page.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, command, 0);
}

void CHomeDlg::OnMessageDblClk()
{
    const int row = m_messages.GetFirstSelected();
    if (row < 0)
        return;
    const int value = m_messages.GetItem(row).value;
    CJournalFilter& filter = GetJournalFilter();
    if (value == kMsgMarked) {
        filter.Reset();
        LoadStringTranslated(filter.m_titel, 482);
        filter.m_markierung = 5;
        PostToMainWindow(kShowJournalFiltered);
    } else if (value == kMsgDoubtfulDate) {
        filter.Reset();
        // These have to match the bounds in CountMessages, or the journal would list other
        // bookings than were counted.
        filter.m_zeitraum.SetFrom(CDatum(1, 1, 2000));
        filter.m_zeitraum.SetTo(GetToday());
        LoadStringTranslated(filter.m_titel, 495);
        filter.m_ausserhalb = 1;
        PostToMainWindow(kShowJournalFiltered);
    } else if (value >= kMsgFirstBank) {
        const int i = value - kMsgFirstBank;
        if (i >= m_openTransactions.GetCount())
            return;
        // The account is chosen before the banking page is asked for; without the callback the
        // page is asked for all the same.
        if (const auto& select = GetHomeBankingSource().selectBankingPage)
            select(0, m_openTransactions.GetKeyAt(i));
        PostToMainWindow(kShowBanking);
    }
}

void CHomeDlg::OnFileLink()
{
    CPopupCmdList list;
    list.AddCommand(32815);
    list.AddSeparator();
    list.AddCommand(32804);
    list.AddSeparator();
    list.AddCommand(32818);
    list.AddCommand(32819);
    list.AddSeparator();
    list.AddCommand(33086);
    list.AddSeparator();
    const CMyStringArray& recent = GetRecentFiles();
    // An empty name is skipped without moving the others up: command i still stands for entry i.
    for (int i = 0; i < 5 && i < recent.GetSize(); ++i) {
        const CString name = GetFileNamePart(recent[i]);
        if (!name.IsEmpty())
            list.AddItem(name, GetCommandImage(kRecentFileCommands[i]), kRecentFileCommands[i]);
    }
    POINT at{0, 0};
    if (CHtmlTextCtrl* file = MarkupText(this, IDC_HOME_FILE))
        file->GetLinkPopupPoint(&at, 0, FALSE);
    list.TrackCommands(AfxGetMainWnd(), 0, at.x, at.y);
}

void CHomeDlg::OnCustomizeView()
{
    const bool messagesOn = GetOptionTable().GetInt(kShowMessagesOption, 0) != 0;
    const int current = GetHomeColorFlag();
    constexpr int kChosen = 27;   // the tick of the popup's symbols
    CPopupCmdList list;
    // The values are those GetHomePageColor takes; the order is only that of the menu. 4 is free
    // for the messages switch.
    const std::pair<UINT, int> kSchemes[] = {{459, 0}, {460, 1}, {462, 3}, {461, 2}};
    for (const auto& [stringId, value] : kSchemes)
        list.AddItemById(stringId, value == current ? kChosen : -1, DWORD(value));
    list.AddSeparator();
    list.AddItemById(499, messagesOn ? kChosen : -1, 4);
    CPoint at(0, 0);
    if (CHtmlTextCtrl* link = MarkupText(this, IDC_HOME_CUSTOMIZE)) {
        RECT r;
        // The popup's lower right corner goes to the upper right corner of the link, so it opens
        // upwards. Without a link rectangle the control's own upper left corner is used.
        if (link->GetLinkRect(0, &r))
            at = CPoint(r.right, r.top);
        link->ClientToScreen(&at);
    }
    int32_t chosen = -1;
    if (!list.ChooseItem(chosen, this, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 0, at.x, at.y))
        return;
    if (chosen == 4) {
        GetOptionTable().SetInt(kShowMessagesOption, messagesOn ? 0 : 1);
    } else if (chosen != current) {
        // Stored and also set for the running program, as the next page reads only the flag.
        CStammdaten().WriteGlobalInt("HomeColor", chosen);
        SetHomeColorFlag(chosen);
        GetHomeTileImages().DeleteImageList();
        GetHomeTileHoverImages().DeleteImageList();
    }
    PostToMainWindow(kShowHome);
}

void CHomeDlg::OnVersionText() { PostToMainWindow(kAbout); }

void CHomeDlg::OnTileBack()
{
    m_tileMode = kTilesMain;
    BuildTiles();
}

void CHomeDlg::OnTileEvaluations()
{
    m_tileMode = kTilesEvaluations;
    BuildTiles();
}

void CHomeDlg::OnTileSettings()
{
    m_tileMode = kTilesSettings;
    BuildTiles();
}

void CHomeDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kClockTimer)
        UpdateClock();
    CMainChildDlg::OnTimer(nIDEvent);
}

void CHomeDlg::OnDestroy()
{
    // The timer goes before the window does; 0 marks that none is running.
    if (m_timerId) {
        KillTimer(m_timerId);
        m_timerId = 0;
    }
    CMainChildDlg::OnDestroy();
}
