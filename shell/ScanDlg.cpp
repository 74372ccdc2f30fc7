/*
 * Scans paper into one JPEG per page, lets the user turn or clean the pages, and joins them into a
 * PDF on OK. A scan starts by itself once the dialog is up: a device is chosen, a worker behind
 * the progress window fetches the pages, and they are written to a fresh run folder. Only a run
 * that yields pages replaces the list in m_pages. The preview and the PDF are both built from the
 * page files, so an edit only has to rewrite the file and call ShowPage. The page files live until
 * the dialog object is destroyed, while the PDF outlasts it.
 */
#include "shell/ScanDlg.h"

#include <QImage>
#include <QTransform>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "controls/ImagelistButton.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "dialogs/ProgressDlg.h"
#include "dialogs/UniSelectDlg.h"
#include "documents/SaneScan.h"
#include "documents/ScanImage.h"
#include "foundation/ComputerName.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/ProgramFolders.h"
#include "foundation/SymbolNames.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"
#include "resources/resource.h"

namespace {

constexpr UINT kStrSeiteVon = 29000;   // "Seite %d von %d"

// The list of scanners, under a caption that says what is chosen.
class CScannerWahlDlg : public UniSelectDlg
{
public:
    using UniSelectDlg::UniSelectDlg;

protected:
    BOOL OnInitDialog() override
    {
        UniSelectDlg::OnInitDialog();
        SetWindowText(TranslateText("Scanner w\xE4hlen"));
        return TRUE;
    }
};

// One acquisition on the progress window's worker. The texts are made on
// the user-interface thread before the job starts.
struct ScanJob {
    CString device;
    CString head, transfer, process;   // "%d%%" formats of the text line
    ScanResult result;
};

// The job lives on the stack of AcquirePages, which reads the result after the progress window has
// closed. Scanner failures travel in job->result; the return value only separates a cancelled run
// from the rest.
int RunScanJob(void* data, const std::atomic<bool>* stop, ProgressDlg* dlg)
{
    auto* job = static_cast<ScanJob*>(data);
    dlg->SetHead(job->head);
    // Starting at -1 lets a first report of 0 percent through. After that the window is touched
    // only when the status or the number changes.
    int shownStatus = 0, shownPercent = -1;
    job->result = AcquireScanPages(job->device, [&](int status, int percent) {
        if (stop->load())
            return false;
        if (status != shownStatus || percent != shownPercent) {
            shownStatus = status;
            shownPercent = percent;
            // The text comes from the translation: its number is put in by
            // hand, never by a format a translation could get wrong.
            CString text = status == 2 ? job->process : job->transfer, number;
            // A text ending in "%d%%" with 40 becomes "40%%" and then "40%". The number has to go
            // in before the doubled sign is reduced.
            number.Format("%d", percent);
            text.Replace("%d", number);
            text.Replace("%%", "%");
            dlg->SetText(text);
            dlg->SetPos(percent);
        }
        return true;
    }, stop);
    return job->result.status == ScanResult::kCancelled ? IDCANCEL : IDOK;
}

QString QtPath(const CString& path)
{
    // CString holds Cp1252 bytes while QString::fromStdString expects UTF-8, so a path with an
    // umlaut must be converted first.
    return QString::fromStdString(Cp1252ToUtf8(path.GetString()));
}

// A new, empty folder "scan-XXXXXX" below \p base; "" when it cannot be made.
CString MakeRunFolder(const CString& base)
{
    // mkdtemp creates only the last folder of the path, so the base has to exist before the call.
    CreateFolder(base);
    std::string pattern = ToFsPath(base).string();
    if (!pattern.empty() && pattern.back() != '/')
        pattern += '/';
    pattern += "scan-XXXXXX";
    // mkdtemp overwrites the six X in the buffer with the name it chose, which is why the path is
    // read from pattern afterwards. The pattern must end in those six characters.
    if (!mkdtemp(pattern.data()))
        return CString();
    return FromFsPath(std::filesystem::path(pattern));
}

void RemoveFolder(const CString& folder)
{
    // The folder name is empty as long as no run has succeeded, and there is nothing to delete
    // then.
    if (folder.IsEmpty())
        return;
    // With the error code, remove_all reports a file system error instead of throwing, which
    // matters because the destructor calls this function.
    std::error_code ec;
    std::filesystem::remove_all(ToFsPath(folder), ec);
}

}  // namespace

BEGIN_MESSAGE_MAP(CUniScanDlg, CNewDialog)
    ON_BN_CLICKED(IDC_SCAN_SCANNEN, &CUniScanDlg::OnScannen)
    ON_BN_CLICKED(IDC_SCAN_DREHEN, &CUniScanDlg::OnDrehen)
    ON_BN_CLICKED(IDC_SCAN_VERBESSERN, &CUniScanDlg::OnVerbessern)
    ON_BN_CLICKED(IDC_SCAN_SEITE, &CUniScanDlg::OnSeite)
END_MESSAGE_MAP()

CUniScanDlg::CUniScanDlg(CWnd* parent)
    : CNewDialog(IDD_SCAN_DIALOG, parent), m_scanFolder(GetTempFile("")), m_pdfFile(GetTempFile("tmp.pdf"))
{
}

CUniScanDlg::~CUniScanDlg()
{
    // The PDF holds the pages now (or the user cancelled): the page files go.
    RemoveFolder(m_runFolder);
    for (const CString& old : m_oldFolders)
        RemoveFolder(old);
}

BOOL CUniScanDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (m_preview.SubclassDlgItem(IDC_SCAN_VORSCHAU, this)) {
        m_preview.ModifyStyle(0, WS_VSCROLL);
        // The preview draws from m_vorschau. The pointer is set once; ShowPage changes the
        // contents behind it.
        m_preview.m_doc = &m_vorschau;
        m_preview.m_background = RGB(255, 255, 255);
        m_preview.m_page = 0;
        m_preview.m_fitWidth = FALSE;
        m_preview.m_landscape = FALSE;
    }
    if (auto* text = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_SCAN_SEITE)))
        text->m_showArrows = TRUE;
    const std::pair<int, const char*> kSymbole[] = {{IDB_SCAN_DREHEN, "Refresh"},
                                                    {IDB_SCAN_VERBESSERN, "Color"},
                                                    {IDB_SCAN_SCANNEN, "Scanner"},
                                                    {IDC_SCAN_KEIN_BILD, "Warning"}};
    for (const auto& [id, name] : kSymbole)
        if (auto* bild = dynamic_cast<CImagelistButton*>(GetDlgItem(id))) {
            bild->m_bitmapId = GetSymbolStripId();
            bild->SetImageIndex(FindSymbolName(name));
        }
    ShowPage();
    UpdateControls();
    // Posted, not called: OnInitDialog can return and the dialog can appear before the scan opens
    // windows of its own.
    PostMessage(WM_COMMAND, IDC_SCAN_SCANNEN, 0);
    return TRUE;
}

// Returns an empty name both when there is no scanner and when the user cancels the choice.
// m_noScanner tells the two apart and is 1 only for an empty device list. A single device is taken
// without asking.
CString CUniScanDlg::ChooseDevice()
{
    const std::vector<ScanDevice> devices = ListScanDevices();
    m_noScanner = devices.empty() ? 1 : 0;
    if (devices.size() <= 1)
        return devices.empty() ? CString() : devices[0].name;
    CScannerWahlDlg dlg(this);
    dlg.m_selection = 0;
    for (size_t i = 0; i < devices.size(); ++i) {
        auto* item = new XDropDownItem;
        // The item id is the index into devices, so the selection can pick the device directly
        // once its range is checked.
        item->m_id = int32_t(i);
        item->m_text = devices[i].label + " (" + devices[i].name + ")";
        dlg.m_items.Add(item);
    }
    if (dlg.DoModal() != IDOK || dlg.m_selection < 0 || size_t(dlg.m_selection) >= devices.size())
        return CString();
    return devices[size_t(dlg.m_selection)].name;
}

// Runs one acquisition, appends the readable pages to out and returns how many were added. The
// first page is numbered first; cancelled is set even if pages were kept.
int CUniScanDlg::AcquirePages(const CString& folder, int first, std::vector<ScanSeite>& out, bool& cancelled)
{
    ScanJob job;
    job.device = m_device;
    job.head = TranslateText("Scannen...");
    job.transfer = LoadStringId(IDS_SCAN_UEBERTRAGEN);
    job.process = LoadStringId(IDS_SCAN_VERARBEITEN);
    ProgressDlg progress(this);
    progress.m_job = &RunScanJob;
    progress.m_userData = &job;
    progress.DoModal();
    ScanResult& result = job.result;
    // Cancel pressed while the progress window was open cancels the run,
    // also when the scanner finished meanwhile: the page that was under way
    // as far as the user saw is dropped, the pages before it stay.
    if (progress.WasCancelPressed() && result.status == ScanResult::kOk) {
        result.status = ScanResult::kCancelled;
        if (!result.pages.empty())
            result.pages.pop_back();
    }
    cancelled = result.status == ScanResult::kCancelled;
    m_noScanner = result.status == ScanResult::kNoDevice ? 1 : 0;
    // A failure ends the call only if it left no pages. Pages read before the failure go through
    // the loop below like those of a complete run.
    if (result.status == ScanResult::kFailed && result.pages.empty()) {
        CString text;
        FormatStringId(text, IDS_SCAN_FEHLER, result.error.GetString());
        ShowHtmlMessage(text, MB_ICONEXCLAMATION);
        return 0;
    }
    int added = 0;
    for (const ScanPage& page : result.pages) {
        // Numbers follow the pages kept, so they have no gaps: with first = 3, if the second page
        // fails as number 4, the next one is tried as 4 again.
        const int number = first + added;
        CString file;
        file.Format("%s/scan%d.jpg", folder.GetString(), number);
        QImage image;
        bool ok = !page.bmp.empty() &&
                  image.loadFromData(reinterpret_cast<const uchar*>(page.bmp.data()), int(page.bmp.size()), "BMP");
        CString why = page.error;
        if (ok) {
            ok = image.save(QtPath(file), "JPG");
            if (!ok)
                why = file;
        }
        if (!ok) {
            // Reported, and not counted: the PDF never shows a page that is not there.
            DeleteFileQuiet(file);
            CString text;
            FormatStringId(text, IDS_SCAN_SEITE_FEHLER, number, why.GetString());
            ShowHtmlMessage(text, MB_ICONEXCLAMATION);
            continue;
        }
        // The resolution is stored with the page because FitScanOnA4 needs it along with the pixel
        // size, for the preview and again for the PDF.
        out.push_back(ScanSeite{file, result.xres, result.yres});
        ++added;
    }
    return added;
}

void CUniScanDlg::OnScannen()
{
    // The progress window and the questions run their own message loops, so another scan command
    // could arrive during a run. The flag drops it.
    if (m_scanning)
        return;
    m_scanning = true;
    ScanRun();
    m_scanning = false;
    // Refreshing here covers each early return of ScanRun, including the one where no scanner was
    // found.
    UpdateControls();
}

void CUniScanDlg::ScanRun()
{
    ShowWindow(SW_SHOW);
    UpdateWindow();
    m_device = ChooseDevice();
    if (m_device.IsEmpty())
        return;
    const CString folder = MakeRunFolder(m_scanFolder);
    if (folder.IsEmpty()) {
        ShowFileErrorBox(m_scanFolder);
        return;
    }
    std::vector<ScanSeite> neu;
    for (;;) {
        bool cancelled = false;
        // Numbering continues across acquisitions in the same folder: after two single pages the
        // third call starts at 3 and writes scan3.jpg.
        const int b = AcquirePages(folder, int(neu.size()) + 1, neu, cancelled);
        // Just one page leads to the question about a further page. None, several at once, or a
        // cancelled run end the loop, and the pages gathered so far are kept.
        if (b != 1 || cancelled)
            break;
        if (ShowHtmlMessageId(IDS_SCAN_WEITERE_SEITE, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            break;
    }
    if (neu.empty()) {
        RemoveFolder(folder);   // the earlier pages stay as they were
        return;
    }
    // The folder of the replaced pages is only noted here; the destructor deletes it.
    if (!m_runFolder.IsEmpty())
        m_oldFolders.push_back(m_runFolder);
    m_runFolder = folder;
    m_pages = std::move(neu);
    m_current = 0;
    ShowPage();
}

void CUniScanDlg::ShowPage()
{
    const int count = GetPageCount();
    // Brings the index back into range when the list has become shorter or is empty.
    if (m_current >= count)
        m_current = 0;
    CString text;
    // The display counts from 1: index 0 of three pages reads as 1 of 3, and an empty list as 0 of
    // 0.
    FormatStringId(text, kStrSeiteVon, count > 0 ? m_current + 1 : 0, count);
    SetDlgItemText(IDC_SCAN_SEITE, "<h1>" + text);
    m_vorschau.Clear();
    if (count > 0) {
        const ScanSeite& page = m_pages[size_t(m_current)];
        const QImage image(QtPath(page.file));
        const CRect rect = FitScanOnA4(image.width(), image.height(), page.xres, page.yres);
        // A page with an empty rectangle, or whose image gets no positive id, is left out of the
        // preview, which then stays blank.
        if (!rect.IsRectEmpty()) {
            const int id = m_vorschau.AddImage(page.file);
            if (id > 0)
                m_vorschau.AddBitmap(id, rect);
        }
    }
    m_vorschau.m_frameColor = RGB(0xA0, 0xA0, 0xA0);
    m_preview.m_page = 0;
    if (m_preview.GetSafeHwnd())
        m_preview.Invalidate();
    if (CWnd* label = GetDlgItem(IDC_SCAN_SEITE))
        label->Invalidate();
}

// The page buttons depend on whether there are pages, the scan button and the warning on
// m_noScanner. Call it after either has changed.
void CUniScanDlg::UpdateControls()
{
    const bool pages = GetPageCount() > 0;
    auto enable = [this](UINT id, bool on) {
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(on);
    };
    auto show = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    enable(IDOK, pages);
    enable(IDC_SCAN_DREHEN, pages);
    enable(IDC_SCAN_VERBESSERN, pages);
    enable(IDC_SCAN_SCANNEN, m_noScanner == 0);
    show(IDC_SCAN_KEIN, m_noScanner != 0);
    show(IDC_SCAN_KEIN_BILD, m_noScanner != 0);
    show(IDC_SCAN_SEITE, pages);
}

void CUniScanDlg::OnDrehen()
{
    if (GetPageCount() == 0)
        return;
    const CString& file = m_pages[size_t(m_current)].file;
    QImage image(QtPath(file));
    if (image.isNull())
        return;
    // The half turn keeps width and height, so the stored xres and yres still fit. A quarter turn
    // would have to swap them as well.
    if (image.transformed(QTransform().rotate(180)).save(QtPath(file), "JPG")) {
        m_vorschau.Clear();   // the picture of the old file goes with it
        ShowPage();
    }
}

void CUniScanDlg::OnVerbessern()
{
    if (GetPageCount() == 0)
        return;
    const CString& file = m_pages[size_t(m_current)].file;
    QImage image(QtPath(file));
    // When the cleaning reports false, neither the file nor the preview is touched.
    if (!CleanScanBackground(image))
        return;
    if (image.save(QtPath(file), "JPG")) {
        m_vorschau.Clear();
        ShowPage();
    }
}

void CUniScanDlg::StepPage(int step)
{
    const int page = m_current + step;
    // Steps past either end are ignored, with no wrapping: from the first page, -1 gives page -1
    // and nothing happens.
    if (page < 0 || page >= GetPageCount())
        return;
    m_current = page;
    ShowPage();
}

void CUniScanDlg::OnSeite()
{
    auto* text = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_SCAN_SEITE));
    // A negative value means that no arrow was hit. Arrow 0 goes back one page, any other goes
    // forward.
    if (!text || text->m_pressedArrow < 0)
        return;
    StepPage(text->m_pressedArrow == 0 ? -1 : 1);
}

void CUniScanDlg::OnOK()
{
    // Without pages no PDF is written although the result is IDOK, so ScanDocument also checks the
    // page count.
    if (GetPageCount() == 0) {
        EndDialog(IDOK);
        return;
    }
    CDruckDokument doc;
    for (int i = 0; i < GetPageCount(); ++i) {
        const ScanSeite& page = m_pages[size_t(i)];
        // The break goes before each page but the first, so three pages get two breaks and the PDF
        // has no blank page at the end.
        if (i > 0)
            doc.NewItem()->kind = CDruckItem::kPageBreak;
        const QImage image(QtPath(page.file));
        const int id = doc.AddImage(page.file);
        // The same fitting as in ShowPage, so a page sits in the PDF as it did in the preview.
        if (id > 0)
            doc.AddBitmap(id, FitScanOnA4(image.width(), image.height(), page.xres, page.yres));
    }
    // A PDF that could not be written is said, and the dialog stays open.
    if (!doc.SavePdfAs(m_pdfFile)) {
        ShowFileErrorBox(m_pdfFile);
        return;
    }
    EndDialog(IDOK);
}

// Returns the path of the finished PDF, or an empty string when the user cancelled or nothing was
// scanned. The PDF is not deleted here, but the page files go with the dialog on return.
CString ScanDocument(CWnd* parent)
{
    CUniScanDlg dlg(parent);
    dlg.m_pdfFile = GetTempFile(MakeSafeName(GetComputerNameCached()) + "_tmp.pdf");
    if (dlg.DoModal() != IDOK || dlg.GetPageCount() == 0)
        return CString();
    return dlg.m_pdfFile;
}
