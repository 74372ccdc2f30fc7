/*
 * Shows the bank's challenge and takes the TAN, and lets the user choose a TAN procedure or
 * medium. In UniTanDlg, OnInitDialog records the designed control positions, SetupAnzeige picks
 * flicker code, image or neither, and a posted command makes OnRun load the code. Zoom and QR
 * changes go through GetCodeSize and ApplyCodeSize, and Layout fits the window around the result.
 * For a decoupled procedure there is no input: a timer watches the shared Status and closes the
 * dialog, and OnDestroy stops the poller. The two selection dialogs keep OK disabled until
 * something is chosen, unless their list is empty.
 */
#include "shell/UniTanDlg.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "controls/PopupCmdList.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewHtmlCtrl.h"
#include "fints/FinTanImage.h"
#include "fints/FlickerCode.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"
#include "resources/resource.h"

namespace {

constexpr UINT kVerfahrenWechseln = 29243;
constexpr UINT kTanVerfahren = 29244;
constexpr UINT kBitteWaehlen = 29245;
constexpr UINT kVerfahrenNummer = 29246;
constexpr UINT kMediumWaehlen = 29247;
constexpr UINT kFlickerHinweis = 29249;
constexpr UINT kBildHinweis = 29252;
constexpr UINT_PTR kStatusTimer = 1;
constexpr int kFlickerSpeed = 16;
const COLORREF kDunkelgrau = RGB(90, 90, 90);

CString VerfahrenName(const FinTanItem& item, int32_t nummer)
{
    if (!item.Name.IsEmpty())
        return item.Name;
    CString text;
    FormatStringId(text, kVerfahrenNummer, int(nummer));
    return text;
}

// The number of the item that Find returns is compared again, so an item with another number
// counts as not found. 0 never counts as listed.
bool InListe(FinTanArray& liste, int32_t nummer)
{
    return nummer != 0 && liste.Find(nummer).Nummer == nummer;
}

void SetTextColour(CWnd* dlg, int id, COLORREF colour)
{
    if (auto* text = dynamic_cast<CHtmlTextCtrl*>(dlg->GetDlgItem(id)))
        text->m_textColor = colour;
}

// The dialog's own heading is the template: its "[KONTO]" gives way to the account name. Without
// the control the heading is empty.
CString HeadingFor(CWnd* dlg, const CString& kontoName)
{
    CString head = dlg->GetDlgItem(IDC_FIN_HEAD) ? dlg->GetDlgItem(IDC_FIN_HEAD)->GetWindowTextString() : CString();
    head.Replace("[KONTO]", kontoName);
    return head;
}

}  // namespace

// ---- UniTanDlg ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(UniTanDlg, CNewDialog)
    ON_BN_CLICKED(IDC_TAN_RUN, &UniTanDlg::OnRun)
    ON_BN_CLICKED(IDC_TAN_VERFAHREN, &UniTanDlg::OnVerfahren)
    ON_COMMAND(ID_TAN_ZOOM_IN, &UniTanDlg::OnZoomIn)
    ON_COMMAND(ID_TAN_ZOOM_OUT, &UniTanDlg::OnZoomOut)
    ON_COMMAND(ID_TAN_ZOOM, &UniTanDlg::OnZoomMenu)
    ON_COMMAND(ID_TAN_FLICKER, &UniTanDlg::OnFlicker)
    ON_COMMAND(ID_TAN_QR, &UniTanDlg::OnQr)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

UniTanDlg::UniTanDlg(CWnd* parent) : CNewDialog(IDD_UNI_TAN, parent) {}

// One table for all dialogs of this class, filled by the first one opened. Layout takes the
// designed rectangles from here, in client coordinates, when it moves controls.
std::vector<std::pair<int, CRect>>& UniTanDlg::ControlTable()
{
    static std::vector<std::pair<int, CRect>> table;
    return table;
}

int UniTanDlg::DluX(int x)
{
    CRect r(0, 0, x, 0);
    MapDialogRect(&r);
    // A mapping that yields nothing falls back to the unconverted value, so a margin does not
    // vanish.
    return r.Width() > 0 || x == 0 ? r.Width() : x;
}

int UniTanDlg::DluY(int y)
{
    CRect r(0, 0, 0, y);
    MapDialogRect(&r);
    return r.Height() > 0 || y == 0 ? r.Height() : y;
}

void UniTanDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TAN_EDIT, Tan);
    // At least 12 characters are allowed even when TanLaenge is smaller: 6 gives 12, 20 gives 20.
    // OnInitDialog gives the edit field the same limit.
    DDV_MaxChars(pDX, Tan, std::max(int(TanLaenge), 12));
}

BOOL UniTanDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_TAN_EDIT)))
        edit->SetLimitText(UINT(std::max(int(TanLaenge), 12)));
    SetTextColour(this, IDC_TAN_HINT, kDunkelgrau);
    SetTextColour(this, IDC_TAN_VERFAHREN, kDunkelgrau);
    if (Leiste.LoadImages(IDC_TAN_BAR, this)) {
        Leiste.m_commandTarget = this;
        Leiste.SetColors(m_surroundColor);
        m_barReady = true;
    }
    SetDlgItemText(IDC_TAN_CHALLENGE, Challenge.Text);
    SetDlgItemText(IDC_FIN_HEAD, HeadingFor(this, KontoName));
    // Must run before SetupAnzeige moves or resizes anything, or the table would hold changed
    // positions.
    if (ControlTable().empty())
        for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
            CRect r;
            child->GetWindowRect(&r);
            ScreenToClient(&r);
            ControlTable().emplace_back(child->GetDlgCtrlID(), r);
        }
    if (CWnd* code = GetDlgItem(IDC_TAN_CODE)) {
        code->GetWindowRect(&m_baseRect);
        ScreenToClient(&m_baseRect);
    }
    CRect client;
    GetClientRect(&client);
    CRect line;
    if (CWnd* grey = GetDlgItem(IDC_FIN_LINE)) {
        grey->GetWindowRect(&line);
        ScreenToClient(&line);
    }
    // The space an image may fill: from the top left of the code control to 15 dialog units before
    // the right edge and 10 above the grey line, but down at least to the control's own bottom.
    m_codeArea = CRect(m_baseRect.left, m_baseRect.top, client.right - DluX(15),
                       std::max(m_baseRect.bottom, line.top - DluY(10)));
    UpdateVerfahrenText();
    SetupAnzeige();
    if (VerfahrenListe.Find(Verfahren).GetKind() == FinTanItem::KIND_DECOUPLED)
        m_timer = SetTimer(kStatusTimer, 1000);
    // Posted, not called: OnRun loads the code once OnInitDialog has returned and messages are
    // handled again.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDC_TAN_RUN, BN_CLICKED), 0);
    return TRUE;
}

void UniTanDlg::UpdateVerfahrenText()
{
    CString text;
    const FinTanItem& item = VerfahrenListe.Find(Verfahren);
    if (InListe(VerfahrenListe, Verfahren)) {
        text = VerfahrenName(item, Verfahren);
        if (item.MediumNoetig && !TanMedium.IsEmpty())
            text += "  (" + TanMedium + ")";
    } else {
        text = LoadStringId(kBitteWaehlen);
    }
    CString line;
    line.Format("%s: <link>%s</link>", LoadStringId(kTanVerfahren).GetString(), text.GetString());
    SetDlgItemText(IDC_TAN_VERFAHREN, line);
    // The link is live when there is something to change: two or more procedures, a current one
    // that differs from the only entry, or one that needs a medium. With 901 as the only entry and
    // as the current one, and no medium needed, it is disabled.
    bool enabled = VerfahrenListe.GetSize() >= 2;
    if (!enabled) {
        const int32_t first = VerfahrenListe.GetSize() > 0 ? VerfahrenListe.GetAt(0).Nummer : 0;
        enabled = Verfahren != first || item.MediumNoetig != 0;
    }
    if (CWnd* w = GetDlgItem(IDC_TAN_VERFAHREN))
        w->EnableWindow(enabled);
}

void UniTanDlg::SetupAnzeige()
{
    const FinTanItem& item = VerfahrenListe.Find(Verfahren);
    const int kind = item.GetKind();
    const bool uc = !Challenge.HhdUc.IsEmpty();
    // For the first three kinds only HhdUc decides whether there is something to show. Kinds not
    // named here are judged by the challenge itself, an image before a flicker code.
    switch (kind) {
    case FinTanItem::KIND_HHD_OPT: Anzeige = uc ? ANZEIGE_FLICKER : ANZEIGE_KEINE; break;
    case FinTanItem::KIND_MANUAL:
    case FinTanItem::KIND_Q: Anzeige = uc ? ANZEIGE_BILD : ANZEIGE_KEINE; break;
    case FinTanItem::KIND_DECOUPLED:
        Anzeige = ANZEIGE_KEINE;
        // The confirmation happens elsewhere, so there is nothing to type: the input is hidden and
        // OK disabled, and OnTimer ends the dialog.
        for (int id : {IDC_TAN_EDIT, IDC_TAN_LABEL})
            if (CWnd* w = GetDlgItem(id))
                w->ShowWindow(SW_HIDE);
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->EnableWindow(FALSE);
        break;
    default:
        Anzeige = HasTanImage(Challenge) ? ANZEIGE_BILD : HasFlickerCode(Challenge) ? ANZEIGE_FLICKER : ANZEIGE_KEINE;
        break;
    }
    std::vector<CMetroBarCtrl::ButtonRecord> buttons;
    const UINT text = kBarTextOnly;
    if (Anzeige == ANZEIGE_FLICKER) {
        // This attaches the control to the window object; SetupAnzeige runs once per dialog, from
        // OnInitDialog.
        Flicker.SubclassDlgItem(IDC_TAN_CODE, this);
        Flicker.m_speed = kFlickerSpeed;
        buttons = {{ID_TAN_ZOOM, text, 0, 0},      {0, 0, 0, 0}, {ID_TAN_ZOOM_OUT, text, 0, 0}, {0, 0, 0, 0},
                   {ID_TAN_ZOOM_IN, text, 0, 0},   {ID_TAN_FLICKER, text | kBarRightGroup, 0, 0},
                   {0, kBarRightGroup, 0, 0},      {ID_TAN_QR, text | kBarRightGroup, 0, 0}};
        SetDlgItemText(IDC_TAN_HINT, LoadStringId(kFlickerHinweis));
    } else if (Anzeige == ANZEIGE_BILD) {
        Bild.Attach(IDC_TAN_CODE, this);
        Bild.m_background = m_surroundColor;
        Bild.m_maxZoom = 400;
        buttons = {{ID_TAN_ZOOM, text, 0, 0},
                   {0, 0, 0, 0},
                   {ID_TAN_ZOOM_OUT, text, 0, 0},
                   {0, 0, 0, 0},
                   {ID_TAN_ZOOM_IN, text, 0, 0}};
        SetDlgItemText(IDC_TAN_HINT, LoadStringId(kBildHinweis));
    } else {
        SetDlgItemText(IDC_TAN_HINT, "");
    }
    if (m_barReady) {
        Leiste.AddButtons2(buttons);
        Leiste.ShowWindow(buttons.empty() ? SW_HIDE : SW_SHOW);
    }
    // The largest zoom that still fits beside the challenge.
    CRect client;
    GetClientRect(&client);
    const int verfuegbar = client.Width() - DluX(15) - m_baseRect.left;
    const int breite = std::max(1, int(GetCodeSize().cx));
    // The available width is turned into a percentage, cut to tens and kept within 100 to 200: 500
    // pixels for a code 310 wide at zoom 100 give 161, so 160. A starting Zoom above the limit is
    // lowered to it.
    MaxZoom = std::clamp(std::max(100, verfuegbar * Zoom / breite) / 10 * 10, 100, 200);
    Zoom = std::min(Zoom, MaxZoom);
    ApplyCodeSize();
    Layout();
}

CSize UniTanDlg::GetCodeSize()
{
    const int w = m_baseRect.Width(), h = m_baseRect.Height();
    if (Anzeige == ANZEIGE_FLICKER) {
        const int width = w * Zoom / 100;
        // A QR code is square; a flicker code keeps 35 to 62, so a width of 310 gives a height of
        // 175.
        return CSize(width, QrModus ? width : width * 35 / 62);
    }
    if (Anzeige == ANZEIGE_BILD) {
        FinTanImage image;
        if (!DecodeTanImage(Challenge, image) || image.width <= 0 || image.height <= 0)
            return CSize(w, h);
        int cx = image.width * Zoom / 100, cy = image.height * Zoom / 100;
        const int maxW = std::max(1, m_codeArea.Width()), maxH = std::max(1, m_codeArea.Height());
        if (cx > maxW || cy > maxH) {
            // The smaller ratio is used for both sides, which keeps the proportions: 600 by 300 in
            // an area of 300 by 300 gives 0.5 and so 300 by 150.
            const double s = std::min(double(maxW) / cx, double(maxH) / cy);
            cx = std::max(1, int(cx * s));
            cy = std::max(1, int(cy * s));
        }
        return CSize(cx, cy);
    }
    return CSize(w, h * Zoom / 100);
}

void UniTanDlg::ApplyCodeSize()
{
    const CSize size = GetCodeSize();
    if (CWnd* code = GetDlgItem(IDC_TAN_CODE))
        code->SetWindowPos(nullptr, m_baseRect.left, m_baseRect.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateBar();
}

void UniTanDlg::UpdateBar()
{
    if (!m_barReady)
        return;
    CString zoom;
    zoom.Format("%d%%", Zoom);
    Leiste.SetButtonText(ID_TAN_ZOOM, zoom);
    Leiste.EnableButton(ID_TAN_ZOOM, TRUE);
    Leiste.EnableButton(ID_TAN_ZOOM_OUT, Zoom > 50);
    Leiste.EnableButton(ID_TAN_ZOOM_IN, Zoom < MaxZoom);
    Leiste.CheckButton(ID_TAN_FLICKER, QrModus ? 0 : 1);
    Leiste.CheckButton(ID_TAN_QR, QrModus ? 1 : 0);
    Leiste.Layout();
    Leiste.Invalidate();
}

void UniTanDlg::Layout()
{
    CRect line;
    CWnd* grey = GetDlgItem(IDC_FIN_LINE);
    if (!grey)
        return;
    for (const auto& [id, rect] : ControlTable())
        if (id == IDC_FIN_LINE)
            line = rect;
    int right = line.right;
    int d = 0;
    if (Anzeige == ANZEIGE_KEINE) {
        // Without a code the challenge box shrinks to its text and what
        // lies below it moves up.
        CRect box;
        for (const auto& [id, rect] : ControlTable())
            if (id == IDC_TAN_CHALLENGE)
                box = rect;
        if (auto* text = dynamic_cast<CNewHtmlCtrl*>(GetDlgItem(IDC_TAN_CHALLENGE))) {
            // One spare line is left below the text. A box 200 high with 140 of text and lines of
            // 16 gives d = 44; a text that fills the box gives 0 and nothing moves.
            const int needed = text->GetContentHeight() + text->m_lineHeight;
            d = std::max(0, int(box.Height()) - needed);
        }
        if (d > 0) {
            for (const auto& [id, rect] : ControlTable()) {
                CWnd* w = GetDlgItem(id);
                if (!w)
                    continue;
                // The box keeps its top and loses d in height; only controls that start at or
                // below its designed bottom move up.
                if (id == IDC_TAN_CHALLENGE)
                    w->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height() - d,
                                    SWP_NOZORDER | SWP_NOACTIVATE);
                else if (rect.top >= box.bottom)
                    w->SetWindowPos(nullptr, rect.left, rect.top - d, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            line.OffsetRect(0, -d);
        }
    }
    if (Anzeige != ANZEIGE_KEINE) {
        CRect code;
        GetDlgItem(IDC_TAN_CODE)->GetWindowRect(&code);
        ScreenToClient(&code);
        CRect client;
        GetClientRect(&client);
        // The window grows to hold the code plus a margin but does not shrink below its present
        // width, so choosing a smaller zoom leaves it as wide as it was.
        right = std::max(right, std::max(int(client.right), int(code.right) + DluX(10)));
    }
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    const int frame = window.Width() - client.Width();
    SetWindowPos(nullptr, 0, 0, right + frame, window.Height() - d, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    grey->SetWindowPos(nullptr, line.left, line.top, right - line.left, line.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (CWnd* verfahren = GetDlgItem(IDC_TAN_VERFAHREN)) {
        CRect r;
        verfahren->GetWindowRect(&r);
        ScreenToClient(&r);
        verfahren->SetWindowPos(nullptr, 0, 0, std::max(10, right - DluX(15) - int(r.left)), r.Height(),
                                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void UniTanDlg::OnRun()
{
    const int show = Anzeige != ANZEIGE_KEINE ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_TAN_CODE, IDC_TAN_HINT})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(show);
    if (Anzeige == ANZEIGE_FLICKER) {
        Flicker.SetCode(BuildFlickerCode(Challenge), QrModus);
    } else if (Anzeige == ANZEIGE_BILD) {
        FinTanImage image;
        if (DecodeTanImage(Challenge, image))
            Bild.LoadBase64(image.imageData);
        else
            Bild.ClearImage();
    }
}

void UniTanDlg::OnVerfahren()
{
    if (ShowHtmlMessageId(kVerfahrenWechseln, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    // The current choice is dropped: Verfahren becomes 999, the medium is emptied and the dialog
    // ends with IDCANCEL, so only Verfahren tells this from a plain cancel.
    Verfahren = 999;
    TanMedium.Empty();
    EndDialog(IDCANCEL);
}

void UniTanDlg::OnZoomIn()
{
    CRect code, client;
    GetDlgItem(IDC_TAN_CODE)->GetWindowRect(&code);
    ScreenToClient(&code);
    GetClientRect(&client);
    // Besides the limit, the code's right edge plus the margin must still lie within the window
    // before a step of 5 is taken.
    if (Zoom >= MaxZoom || code.right + DluX(15) >= client.right)
        return;
    Zoom += 5;
    ApplyCodeSize();
    Layout();
}

void UniTanDlg::OnZoomOut()
{
    if (Zoom <= 50)
        return;
    Zoom -= 5;
    ApplyCodeSize();
}

void UniTanDlg::OnZoomMenu()
{
    CPopupCmdList menu;
    // Steps of ten run up to 150 at most; a higher limit follows as one entry of its own. With
    // MaxZoom 170 the menu has 50 to 150 and then 170, and 100 stands between separators.
    const int oben = std::min(MaxZoom, 150);
    for (int z = 50; z <= oben; z += 10) {
        if (z == 100 && oben > 100)
            menu.AddSeparator();
        CString text;
        text.Format("%d%%", z);
        menu.AddItem(text, -1, DWORD(z));
        if (z == 100 && oben > 100)
            menu.AddSeparator();
    }
    if (MaxZoom > 150) {
        menu.AddSeparator();
        CString text;
        text.Format("%d%%", MaxZoom);
        menu.AddItem(text, -1, DWORD(MaxZoom));
    }
    CPoint at(0, 0);
    const int i = m_barReady ? Leiste.m_buttons.Find(ID_TAN_ZOOM) : -1;
    if (i >= 0)
        at = CPoint(Leiste.m_buttons[i].rect.left, Leiste.m_buttons[i].rect.bottom);
    if (m_barReady)
        Leiste.ClientToScreen(&at);
    int32_t value = Zoom;
    if (!menu.ChooseItem(value, this, TPM_LEFTALIGN, 0xFFFF, at.x, at.y))
        return;
    Zoom = value;
    ApplyCodeSize();
    Layout();
}

void UniTanDlg::OnFlicker()
{
    if (!QrModus)
        return;
    // QrModus has to change before ApplyCodeSize, since GetCodeSize takes the shape from it; the
    // code is then built anew for the new mode.
    QrModus = false;
    ApplyCodeSize();
    Flicker.SetCode(BuildFlickerCode(Challenge), false);
}

void UniTanDlg::OnQr()
{
    if (QrModus)
        return;
    QrModus = true;
    ApplyCodeSize();
    Layout();
    Flicker.SetCode(BuildFlickerCode(Challenge), true);
}

void UniTanDlg::OnTimer(UINT_PTR id)
{
    if (id != kStatusTimer || !Status)
        return;
    const int32_t status = Status->load();
    // The values 0 and 2 end the waiting. The timer is stopped first, so that later ticks do not
    // post IDOK again; OnDestroy then finds m_timer at 0. The command is posted because the OK
    // button itself is disabled.
    if (status == 0 || status == 2) {
        KillTimer(m_timer);
        m_timer = 0;
        PostMessage(WM_COMMAND, IDOK, 0);
    }
}

void UniTanDlg::OnDestroy()
{
    if (m_timer) {
        KillTimer(m_timer);
        m_timer = 0;
    }
    if (StatusStop && StatusLaeuft && StatusLaeuft->load()) {
        // The status poller shares the engine's connection: it must have
        // ended before the engine goes on.
        *StatusStop = 1;
        // The wait blocks this dialog's thread: it looks at the flag every 200 ms and gives up
        // after 5 seconds, then destruction goes on.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
        while (StatusLaeuft->load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    CNewDialog::OnDestroy();
}

// ---- UniSelectiTanDlg -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(UniSelectiTanDlg, CNewDialog)
    ON_BN_CLICKED(IDC_TAN_HINT, &UniSelectiTanDlg::OnLink)
END_MESSAGE_MAP()

UniSelectiTanDlg::UniSelectiTanDlg(CWnd* parent) : CNewDialog(IDD_UNI_SELECTITAN, parent) {}

BOOL UniSelectiTanDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    SetDlgItemText(IDC_FIN_HEAD, HeadingFor(this, KontoName));
    UpdateLink();
    return TRUE;
}

void UniSelectiTanDlg::UpdateLink()
{
    // A number that is not in the list counts as no choice. With an empty list OK stays enabled,
    // as the dialog could otherwise only be cancelled.
    const bool gewaehlt = Verfahren > 0 && InListe(VerfahrenListe, Verfahren);
    CString text = gewaehlt ? VerfahrenName(VerfahrenListe.Find(Verfahren), Verfahren)
                            : "<red>" + LoadStringId(kBitteWaehlen);
    SetDlgItemText(IDC_TAN_HINT, "<link>" + text + "</link>");
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(gewaehlt || VerfahrenListe.GetSize() == 0);
}

void UniSelectiTanDlg::OnLink()
{
    CPopupCmdList menu;
    for (int i = 0; i < VerfahrenListe.GetSize(); ++i) {
        if (i > 0)
            menu.AddSeparator();
        const FinTanItem& item = VerfahrenListe.GetAt(i);
        // The menu value is the procedure's number, not its index, so it can go straight into
        // Verfahren.
        menu.AddItem(VerfahrenName(item, item.Nummer), item.Nummer == Verfahren ? 28 : -1, DWORD(item.Nummer));
    }
    CRect r;
    GetDlgItem(IDC_TAN_HINT)->GetWindowRect(&r);
    int32_t value = Verfahren;
    if (!menu.ChooseItem(value, this, TPM_LEFTALIGN, 0, r.left, r.bottom + 4))
        return;
    Verfahren = value;
    UpdateLink();
}

// ---- UniSelectMediumDlg ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(UniSelectMediumDlg, CNewDialog)
    ON_BN_CLICKED(IDC_TAN_MEDIUM, &UniSelectMediumDlg::OnLink)
END_MESSAGE_MAP()

UniSelectMediumDlg::UniSelectMediumDlg(CWnd* parent) : CNewDialog(IDD_UNI_SELECTMEDIUM, parent) {}

BOOL UniSelectMediumDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    SetDlgItemText(IDC_FIN_HEAD, HeadingFor(this, KontoName));
    SetDlgItemText(IDC_TAN_VERFAHREN, "<h1>" + VerfahrenName);
    UpdateLink();
    return TRUE;
}

void UniSelectMediumDlg::UpdateLink()
{
    // The medium is not looked up in the list: one that was set before opening enables OK as it
    // is.
    const CString text = TanMedium.IsEmpty() ? "<red>" + LoadStringId(kMediumWaehlen) : TanMedium;
    SetDlgItemText(IDC_TAN_MEDIUM, "<link>" + text + "</link>");
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(!TanMedium.IsEmpty() || MedienListe.GetSize() == 0);
}

void UniSelectMediumDlg::OnLink()
{
    CPopupCmdList menu;
    for (int i = 0; i < MedienListe.GetSize(); ++i) {
        if (i > 0)
            menu.AddSeparator();
        menu.AddItem(MedienListe.GetAt(i).Name, -1, DWORD(i));
    }
    CRect r;
    GetDlgItem(IDC_TAN_MEDIUM)->GetWindowRect(&r);
    // Here the menu value is an index into MedienListe, so it starts at -1 for nothing chosen and
    // is checked before GetAt.
    int32_t value = -1;
    if (!menu.ChooseItem(value, this, TPM_LEFTALIGN, 0xFFFF, r.left, r.bottom + 4))
        return;
    if (value < 0 || value >= MedienListe.GetSize())
        return;
    TanMedium = MedienListe.GetAt(value).Name;
    UpdateLink();
}
