/*
 * Lets the user pick a statement file for one account and runs the import on it when OK is
 * pressed. The path is kept in the import object, not in the dialog: OnChooseFile sets it there
 * and ShowFileInfo and OnOK read it back. ShowFileInfo therefore has to run after each change of
 * the path, as it alone decides m_exists and, from that, whether the OK button is enabled.
 */
#include "shell/UniCsvImportDlg.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "banking/BankingKonto.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/Translate.h"
#include "shell/BankKonten.h"
#include "resources/resource.h"

namespace {

constexpr UINT kBitteCsv = 29116;
constexpr UINT kBitteMt940 = 29222;
constexpr UINT kNichtGefunden = 29117;
constexpr UINT kGeaendertAm = 29118;
constexpr UINT kFilterCsv = 29103;
constexpr UINT kBitteMt940Text = 29640;
constexpr UINT kFilterMt940 = 29641;
constexpr UINT kFilterAlle = 29081;

/// The day the file was last written; false when it cannot be read.
bool GetFileDate(const CString& path, CDatum& datum)
{
    std::error_code ec;
    // The overload with an error_code reports a missing or unreadable file through ec instead of
    // throwing.
    const auto written = std::filesystem::last_write_time(ToFsPath(path), ec);
    if (ec)
        return false;
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before it becomes a time_t.
    const std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    std::tm local{};
    if (!localtime_r(&t, &local))
        return false;
    // tm_mon counts from 0 and tm_year from 1900: 5 March 2024 arrives as 5, 2, 124 and becomes 5,
    // 3, 2024.
    datum = CDatum(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CUniCsvImportDlg, CNewDialog)
    ON_BN_CLICKED(IDC_CSVI_DATEI, &CUniCsvImportDlg::OnChooseFile)
END_MESSAGE_MAP()

CUniCsvImportDlg::CUniCsvImportDlg(CBankingKonto& konto, CWnd* parent)
    : CNewDialog(IDD_CSV_IMPORT, parent), m_konto(konto), m_import(konto)
{
}

BOOL CUniCsvImportDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    CString head;
    head.Format("<h1><blue>%s", m_konto.m_bezeichnung.GetString());
    SetDlgItemText(IDC_CSVI_HEAD, head);
    if (m_konto.m_art == CBankingKonto::ART_MT940)
        SetDlgItemText(IDC_CSVI_TEXT, LoadStringId(kBitteMt940Text));
    ShowFileInfo();
    return TRUE;
}

void CUniCsvImportDlg::ShowFileInfo()
{
    const CString path = m_import.GetPath();
    CString info;
    if (path.IsEmpty()) {
        m_exists = false;
        info = LoadStringId(m_konto.m_art == CBankingKonto::ART_MT940 ? kBitteMt940 : kBitteCsv);
    } else {
        CString detail;
        CDatum datum;
        // A file that exists but whose date cannot be read counts as not found too, which leaves
        // OK disabled.
        m_exists = FileExists(path) && GetFileDate(path, datum);
        if (m_exists)
            FormatStringId(detail, kGeaendertAm, FormatDatum(datum).GetString());
        else
            detail = LoadStringId(kNichtGefunden);
        info.Format("<h1><blue>%s</blue></h1><br>%s", GetFileNamePart(path).GetString(), detail.GetString());
    }
    SetDlgItemText(IDC_CSVI_INFO, info);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(m_exists);
}

void CUniCsvImportDlg::OnChooseFile()
{
    CString filter;
    if (m_konto.m_art == CBankingKonto::ART_MT940)
        filter.Format("%s|*.sta;*.mt940;*.940;*.txt|%s|*.*||", LoadStringId(kFilterMt940).GetString(),
                      LoadStringId(kFilterAlle).GetString());
    else
        filter.Format("%s|*.txt;*.csv|%s|*.*||", LoadStringId(kFilterCsv).GetString(),
                      LoadStringId(kFilterAlle).GetString());
    CString name = GetFileNamePart(m_import.GetPath()), path;
    // A cancelled file dialog leaves the path, the remembered folder and the shown information as
    // they were.
    if (!ChooseOpenFile(filter, GetAuszugOrdner(m_import.GetPath()), name, path))
        return;
    SetAuszugOrdner(path);
    m_import.SetPath(path);
    ShowFileInfo();
}

void CUniCsvImportDlg::OnOK()
{
    if (m_import.GetPath().IsEmpty() || !m_import.Import())
        return;   // the import told the user why; the dialog stays open
    CNewDialog::OnOK();
}
