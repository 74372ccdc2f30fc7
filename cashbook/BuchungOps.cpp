/*
 * Edits, stores, deletes and prints bookings together with the document file each may name. Order
 * keeps record and file in step: a new file is copied before the booking names it, and an old one
 * is deleted only after the store has been written and a pass over it finds no booking with that
 * name. The dialogs run through functions installed with SetBuchungEditor and SetBuchungMultiEdit;
 * without them the edit returns false. The last functions tie list selection, clipboard and column
 * widths to this work.
 */
#include "cashbook/BuchungOps.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cashbook/CashbookServices.h"
#include "cashbook/Festschreibung.h"
#include "controls/DruckDokumentBasis.h"
#include "controls/NewListCtrl6.h"
#include "documents/PdfWriter.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Stammdaten.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"
#include "store/DataFile.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"
#include "resources/resource.h"

BOOL UmsatzBuchenAktiv = 0;

namespace {

constexpr UINT kMsgKopieFehlt = 29401;      // the document could not be copied
constexpr UINT kMsgDokumentFehlt = 29402;   // the document file is missing
constexpr UINT kStrBeleg = 428;             // "Beleg %s", the outline entry of a printed document

BuchungEditorFn& InstalledEditor()
{
    static BuchungEditorFn fn;
    return fn;
}

BuchungMultiEditFactory& InstalledMultiEdit()
{
    static BuchungMultiEditFactory factory;
    return factory;
}


/// Copies \p quelle into the documents folder under a name not used there
/// yet. The name taken; "" when the copy failed (nothing is left behind).
CString CopyIntoDocuments(const CString& quelle)
{
    const CString folder = GetDocumentsFolder();
    CreateFolder(folder);
    const CString name = MakeUniqueName(folder, GetFileNamePart(quelle));
    const CString ziel = GetDocumentsPath(name);
    // Nothing may exist at ziel from here on: the clean-up after a failed copy deletes that path,
    // and it must hit only this call's own partial file.
    if (name.IsEmpty() || FileExists(ziel) || !FileExists(quelle))
        return "";
    if (!CopyFileOver(quelle, ziel)) {
        DeleteFileQuiet(ziel);
        return "";
    }
    return name;
}

void TellCopyFailed(const CString& quelle)
{
    CString text;
    FormatStringId(text, kMsgKopieFehlt, quelle.GetString(), GetDocumentsFolder().GetString());
    ShowHtmlMessage(text, MB_ICONWARNING);
}

}  // namespace

BuchungEditorFn SetBuchungEditor(BuchungEditorFn fn)
{
    return std::exchange(InstalledEditor(), std::move(fn));
}

BuchungMultiEditFactory SetBuchungMultiEdit(BuchungMultiEditFactory factory)
{
    return std::exchange(InstalledMultiEdit(), std::move(factory));
}

// Lets the installed editor work on a copy and takes the fields over when it returns true. The
// record is not written here; that is left to Save, which also releases a replaced document. A
// stored booking for which IsFestgeschrieben holds, a missing editor and a cancel return false.
bool CBuchung::EditDialog(CWnd* parent, int32_t konto)
{
    if (GetId() != 0 && IsFestgeschrieben())
        return false;
    const BuchungEditorFn& editor = InstalledEditor();
    if (!editor)
        return false;

    // The dialog shows the booking from the viewing account's side.
    CBuchung shown;
    // CopyFrom leaves out the id and the working fields, so those the dialog needs are set one by
    // one.
    shown.CopyFrom(*this);
    shown.SetId(GetId());
    shown.m_regelLernen = m_regelLernen;
    shown.m_umsatzId = m_umsatzId;   // the dialog names a transaction's currency
    shown.m_splitRest = m_splitRest;
    shown.m_splitVerbergen = m_splitVerbergen;
    // Seen from the contra account the two accounts change places. With m_finanzkonto 1600,
    // m_gegenkonto 1800, konto 1800 and m_betrag -500 the dialog gets 1800, 1600 and, if both are
    // of one kind, +500.
    if (m_gegenkonto > 0 && m_gegenkonto == konto) {
        std::swap(shown.m_finanzkonto, shown.m_gegenkonto);
        // Both accounts of one kind: the money moves the other way round.
        if (GetKontoArt(m_finanzkonto, 0) == GetKontoArt(m_gegenkonto, m_betrag) && m_betrag != 0)
            shown.m_betrag = -m_betrag;
    }
    const CString altPfad = m_dokument.IsEmpty() ? CString() : GetDocumentsPath(m_dokument);
    shown.m_pendingDokument = altPfad.IsEmpty() ? m_pendingDokument : altPfad;

    const CBuchung gezeigt = shown;
    if (!editor(parent, shown)) {
        // m_splitRest comes back even from a cancel; the other fields stay as they were.
        m_splitRest = shown.m_splitRest;
        return false;
    }
    m_pendingDokument.Empty();
    m_splitVerbergen = 0;

    // The new document is copied first: a failed copy keeps the old one.
    // The old file stays until the booking is stored without it (Save).
    const CString feld = shown.m_pendingDokument;
    const bool anders = feld.CompareNoCase(altPfad) != 0;
    if (anders) {
        CString neu;
        if (!feld.IsEmpty()) {
            neu = CopyIntoDocuments(feld);
            if (neu.IsEmpty())
                TellCopyFailed(feld);
        }
        // An emptied field clears the document and a successful copy replaces it; after a failed
        // copy neither condition holds and the old name stays.
        if (feld.IsEmpty() || !neu.IsEmpty()) {
            // Only noted here: deleting at once would lose the file if the booking were never
            // saved.
            if (!m_dokument.IsEmpty() && GetId() != 0)
                m_dokumentFrei = m_dokument;
            m_dokument = neu;
        }
    }
    m_splitRest = shown.m_splitRest;
    m_regelLernen = shown.m_regelLernen;

    // Measured against what the dialog showed: a booking stored from the
    // other side without a change is the same movement of money.
    const bool changed = gezeigt.m_datum != shown.m_datum || gezeigt.m_belegnummer != shown.m_belegnummer ||
                         gezeigt.m_ustSatz != shown.m_ustSatz || gezeigt.m_text != shown.m_text ||
                         gezeigt.m_finanzkonto != shown.m_finanzkonto || gezeigt.m_gegenkonto != shown.m_gegenkonto ||
                         gezeigt.m_betrag != shown.m_betrag || gezeigt.m_euLand != shown.m_euLand;
    m_datum = shown.m_datum;
    m_belegnummer = shown.m_belegnummer;
    m_ustSatz = shown.m_ustSatz;
    m_text = shown.m_text;
    m_finanzkonto = shown.m_finanzkonto;
    m_gegenkonto = shown.m_gegenkonto;
    m_betrag = shown.m_betrag;
    m_euLand = shown.m_euLand;
    m_markierung = shown.m_markierung;
    AdvanceFestschreibung(*this);
    m_nachfolgendeErhoehen = shown.m_nachfolgendeErhoehen;
    if (changed) {
        m_aenderungsdatum = GetToday();
        SetDataFileChanged(true);
    }
    return true;
}

// The record is kept with status 0 rather than erased, and status 1 returns if the write fails.
// The document comes last because the search for other users reads the store, where this booking
// must no longer count.
bool CBuchung::Delete()
{
    if (GetId() == 0)
        return false;
    SetStatus(0);
    if (!GetMainStore().SaveRecord(*this)) {
        SetStatus(1);
        return false;
    }
    SetDataFileChanged(true);
    DeleteDokumentIfUnused(m_dokument);
    return true;
}

bool CBuchung::Save()
{
    if (!GetMainStore().SaveRecord(*this))
        return false;
    // Taken and cleared only after the write, so a failed Save keeps the name for the next try. An
    // empty name ends in DeleteDokumenteIfUnused before the store is read.
    const CString frei = std::exchange(m_dokumentFrei, CString());
    if (frei.CompareNoCase(m_dokument) != 0)
        DeleteDokumentIfUnused(frei);
    return true;
}

// Starts with all names as candidates and strikes out those a booking still uses, so one pass
// serves any number of names. With A.pdf, a.pdf and B.pdf, the last still in use, the set {a.pdf,
// b.pdf} shrinks to {a.pdf}; one file goes and 1 is returned.
int DeleteDokumenteIfUnused(const std::vector<CString>& names)
{
    auto key = [](CString name) { return name.MakeLower(); };
    std::set<CString> kandidaten;
    for (const CString& name : names)
        if (!name.IsEmpty())
            kandidaten.insert(key(name));
    if (kandidaten.empty())
        return 0;
    CBuchung b;
    while (b.ReadNext())
        if (!b.m_dokument.IsEmpty())
            kandidaten.erase(key(b.m_dokument));
    int removed = 0;
    for (const CString& name : names)
        if (kandidaten.erase(key(name)) > 0 && DeleteFileQuiet(GetDocumentsPath(name)))
            ++removed;
    return removed;
}

bool DeleteDokumentIfUnused(const CString& name)
{
    return DeleteDokumenteIfUnused({name}) > 0;
}

bool DeleteBuchungen(const CDWordArray& ids)
{
    std::vector<CBuchung> loeschen;
    CBuchung b;
    while (b.ReadNext())
        if (b.GetId() != 0 && ContainsId(ids, b.GetId()))
            loeschen.push_back(b);
    // Removed after the pass: the iteration reads the store as it was.
    // A booking whose removal was not written keeps its document.
    bool ok = true;
    // Documents are collected so that one pass at the end checks them all, once the removals have
    // been written.
    std::vector<CString> weg;
    for (CBuchung& d : loeschen) {
        d.SetStatus(0);
        if (!GetMainStore().SaveRecord(d)) {
            ok = false;
            continue;
        }
        SetDataFileChanged(true);
        weg.push_back(d.m_dokument);
    }
    DeleteDokumenteIfUnused(weg);
    return ok;
}

// Returns what the caller still has to refresh: nothing, the whole list, or just what depends on
// the rows. rows must be ascending, and ids must come from the same selection.
ListLoeschung DeleteSelectedBuchungen(CNewListCtrl6* list, const std::vector<int>& rows, const CDWordArray& ids)
{
    constexpr UINT kMsgLoeschen = 164;
    constexpr size_t kEinzeln = 10;
    // Rows without a booking (the books' opening row) delete nothing: where
    // only such rows are marked, nothing is asked.
    const bool buchungen =
        list && std::any_of(rows.begin(), rows.end(), [list](int r) { return r >= 0 && list->GetRowData(r) != 0; });
    if (!buchungen || AnyBuchungFestgeschrieben(ids))
        return ListLoeschung::Nichts;
    // The second button is the default, so pressing Enter cancels.
    if (ShowHtmlMessageId(kMsgLoeschen, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        return ListLoeschung::Nichts;
    // Each single Delete of a booking with a document reads through the bookings again. Up to 10
    // rows go that way and only lose their own lines; from 11 on DeleteBuchungen needs one pass
    // for the bookings and at most one for their documents.
    if (rows.size() > kEinzeln) {
        if (!DeleteBuchungen(ids))
            ShowFileErrorBox(GetMainStore().GetFileName());
        return ListLoeschung::NeuFuellen;
    }
    // From the bottom up, so that the rows above keep their places. A
    // booking gone already loses its row.
    bool fehler = false;
    // With rows 2 and 5, removing 2 first would move 5 to place 4, and the next step would hit the
    // wrong row.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const DWORD id = *it >= 0 ? list->GetRowData(*it) : 0;
        CBuchung b;
        if (id != 0 && GetMainStore().LoadRecord(b, id) && !b.Delete()) {
            fehler = true;
            continue;
        }
        if (id != 0)
            list->DeleteItem(*it);
    }
    list->SyncItemCount();
    if (fehler)
        ShowFileErrorBox(GetMainStore().GetFileName());
    return ListLoeschung::Zeilen;
}

bool EditMarkierteBuchungen(const CDWordArray& ids, CWnd* parent)
{
    if (ids.GetSize() == 0 || AnyBuchungFestgeschrieben(ids))
        return false;
    const BuchungMultiEditFactory& factory = InstalledMultiEdit();
    std::unique_ptr<CBuchungMultiEdit> dlg = factory ? factory(parent) : nullptr;
    if (!dlg)
        return false;
    CBuchung b;
    while (b.ReadNext())
        if (ContainsId(ids, b.GetId()))
            dlg->AddBuchung(b);
    if (!dlg->Run())
        return false;
    std::vector<CBuchung> gewaehlt;
    // Read anew after the dialog. Using b again needs ReadNext to start over once it has returned
    // false.
    while (b.ReadNext())
        if (ContainsId(ids, b.GetId()))
            gewaehlt.push_back(b);
    // Each booking is saved before the next one is changed: whether a
    // document file is still named by another booking reads the store.
    bool result = false;
    for (CBuchung& g : gewaehlt) {
        // A booking the dialog leaves alone is not saved and keeps its change date.
        if (!dlg->ApplyToBuchung(g))
            continue;
        g.m_aenderungsdatum = GetToday();
        if (!g.Save()) {
            ShowFileErrorBox(GetMainStore().GetFileName());
            break;
        }
        result = true;
        SetDataFileChanged(true);
    }
    return result;
}

// Copies the content but not the id, the status or the change date. Both bookings then name the
// same document file, so a file may be deleted only after a search through the store.
void CBuchung::CopyFrom(const CBuchung& quelle)
{
    m_datum = quelle.m_datum;
    m_finanzkonto = quelle.m_finanzkonto;
    m_gegenkonto = quelle.m_gegenkonto;
    m_belegnummer = quelle.m_belegnummer;
    m_betrag = quelle.m_betrag;
    m_ustSatz = quelle.m_ustSatz;
    m_text = quelle.m_text;
    m_markierung = quelle.m_markierung;
    m_euLand = quelle.m_euLand;
    m_dokument = quelle.m_dokument;
}

// Kind 0 gives mark 2, kind 1 gives 3, any other kind 1, and off gives 0. False means the mark was
// already so and there is nothing to save.
bool CBuchung::SetMarkierung(bool on)
{
    int32_t m = 0;
    if (on) {
        const int32_t art = GetKontoArt(m_gegenkonto, m_betrag);
        m = art == 0 ? 2 : (art == 1 ? 3 : 1);
    }
    if (m == m_markierung)
        return false;
    m_markierung = m;
    return true;
}

bool CBuchung::SetDokumentFromFile(const CString& pfad)
{
    if (pfad.IsEmpty())
        return false;
    // Without this test the booking's own file would be copied again under a second name.
    if (!m_dokument.IsEmpty() && pfad.CompareNoCase(GetDocumentsPath(m_dokument)) == 0)
        return false;
    const CString name = CopyIntoDocuments(pfad);
    if (name.IsEmpty()) {
        TellCopyFailed(pfad);
        return false;
    }
    m_dokument = name;
    return true;
}

void CBuchung::ShowDokument(CWnd* parent) const
{
    if (m_dokument.IsEmpty())
        return;
    // A PDF shows in the program's preview; other files on the desktop.
    const CString pfad = GetDocumentsPath(m_dokument);
    if (FileExists(pfad) && IsPdfDokument(pfad)) {
        if (const auto& showPdf = GetCashbookServices().showPdf)
            showPdf(pfad, parent);
        return;
    }
    if (FileExists(pfad) && OpenWithShell(pfad))
        return;
    CString text;
    FormatStringId(text, kMsgDokumentFehlt, pfad.GetString());
    ShowHtmlMessage(text, MB_ICONWARNING);
}

// Appends the document to doc by its extension: xml, pdf, anything else as an image.
// PrintBuchungDokumente relies on false to leave out the outline entry.
bool CBuchung::PrintDokument(CDruckDokumentBasis& doc) const
{
    if (m_dokument.IsEmpty())
        return false;
    const CString pfad = GetDocumentsPath(m_dokument);
    if (!FileExists(pfad))
        return false;
    const COptionTable& options = GetOptionTable();
    CString caption;
    if (m_belegnummer > 0 && options.GetInt(OPT_BELEG_IM_DRUCK, 1) != 0)
        caption.Format("%2ld", long(m_belegnummer));
    switch (options.GetInt(OPT_LINIENFARBE, 0)) {
    case 1: doc.m_drawColor = RGB(0x7F, 0x7F, 0x7F); break;
    case 2: doc.m_drawColor = RGB(0, 0, 0); break;
    case 3: doc.m_drawColor = RGB(0x64, 0xB4, 0xE6); break;
    default: doc.m_drawColor = RGB(0xE6, 0xE6, 0xE6); break;
    }
    const int groesse = options.GetInt(33, 20);
    const CSize seite = doc.GetPageSize();
    // With groesse 20 the caption strip runs from 80 to 200 and the document area starts at 240,
    // so the two do not overlap.
    const CRect oben(100, 80, seite.cx - 100, 80 + groesse * 6);
    const CRect flaeche(100, oben.bottom + 40, seite.cx - 100, seite.cy - 100);

    const CString art = GetExtension(m_dokument);
    if (art.CompareNoCase("xml") == 0) {
        // An e-invoice: embedded into the PDF output (one per document), and
        // a page of its own says so.
        if (!doc.m_eInvoicePath.IsEmpty() && doc.m_eInvoicePath != pfad)
            return false;
        doc.m_eInvoicePath = pfad;
        doc.m_eInvoiceKind = GuessEInvoiceKind(pfad);
        // A break is added only after real content, which avoids an empty page at the start or
        // after an existing break.
        if (!doc.m_items.empty() && doc.m_items.back()->kind != CDruckItem::kPageBreak)
            doc.NewItem()->kind = CDruckItem::kPageBreak;
        CString hinweis;
        FormatStringId(hinweis, IDS_SCAN_EINVOICE_SEITE, m_dokument.GetString());
        doc.AddText(hinweis, &flaeche, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 12, FALSE);
        if (!caption.IsEmpty())
            doc.AddText(caption, &oben, DT_RIGHT | DT_TOP | DT_SINGLELINE, groesse, TRUE);
        return true;
    }
    if (art.CompareNoCase("pdf") == 0)
        return doc.AddPdfPages(pfad, caption, groesse);

    const int bild = doc.AddImage(pfad);
    // Tested before the page break, so an image that could not be added leaves no empty page.
    if (bild == 0)
        return false;
    if (!doc.m_items.empty() && doc.m_items.back()->kind != CDruckItem::kPageBreak)
        doc.NewItem()->kind = CDruckItem::kPageBreak;
    doc.AddBitmap(bild, flaeche);
    if (!caption.IsEmpty())
        doc.AddText(caption, &oben, DT_RIGHT | DT_TOP | DT_SINGLELINE, groesse, TRUE);
    return true;
}

int PrintBuchungDokumente(const CDWordArray& ids, CDruckDokumentBasis& hoch, CDruckDokumentBasis& quer)
{
    std::vector<CString> gedruckt;
    CStringArray titel;
    CDWordArray seiten;
    for (int i = 0; i < ids.GetSize(); ++i) {
        CBuchung b;
        if (ids.GetAt(i) == 0 || !GetMainStore().LoadRecord(b, ids.GetAt(i)) || b.GetDokument().IsEmpty())
            continue;
        const CString name = b.GetDokument();
        // A document shared by several bookings is printed once, under the first of them.
        if (std::any_of(gedruckt.begin(), gedruckt.end(), [&](const CString& g) { return g.CompareNoCase(name) == 0; }))
            continue;
        CString nummer;
        if (b.m_belegnummer != 0)
            nummer.Format("%d", int(b.m_belegnummer));
        else
            nummer = name;
        CString eintrag;
        FormatStringId(eintrag, kStrBeleg, nummer.GetString());
        // Taken before printing: with 3 pages so far the document starts on page 4.
        const int seite = hoch.GetPageCount() + 1;
        if (!b.PrintDokument(hoch))
            continue;   // a missing file: no outline entry pointing at nothing
        b.PrintDokument(quer);
        titel.Add(eintrag);
        seiten.Add(DWORD(seite));
        gedruckt.push_back(name);
    }
    if (titel.GetSize() > 0) {
        hoch.m_bookmarks.Copy(titel);
        hoch.m_bookmarkPages.Copy(seiten);
    }
    return int(titel.GetSize());
}

// Counts page objects by text search instead of parsing. An unreadable file gives 0, a readable
// one at least 1, since page objects inside compressed streams are not found.
int CountPdfPages(const CString& path)
{
    std::string inhalt;
    if (!ReadWholeFile(path, inhalt))
        return 0;
    // The lookahead keeps the page tree out: "/Type /Page" and "/Type/Page" match, "/Type /Pages"
    // does not.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    const QString text = QString::fromLatin1(inhalt.data(), qsizetype(inhalt.size()));
    int n = 0;
    for (auto it = page.globalMatch(text); it.hasNext(); it.next())
        ++n;
    return n > 0 ? n : 1;
}

CString GetClipboardFileName(CWnd*)
{
    // The Qt clipboard needs a QGuiApplication; a run without one gets an empty name.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return "";
    const QMimeData* data = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
    if (!data || !data->hasUrls() || data->urls().isEmpty() || !data->urls().first().isLocalFile())
        return "";
    const std::string local = data->urls().first().toLocalFile().toStdString();
    if (local.size() > 260)
        return "";
    const CString pfad(Utf8ToCp1252(local).c_str());
    return GetExtension(pfad).CompareNoCase("pdf") == 0 ? pfad : CString();
}

bool PutFilesOnClipboard(const CString& path, CWnd*)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !QGuiApplication::clipboard())
        return false;
    const QString local = QString::fromStdString(Cp1252ToUtf8(path.view()));
    auto* data = new QMimeData;
    const QUrl url = QUrl::fromLocalFile(local);
    data->setUrls({url});
    // The file managers of the desktop read a copy from this one.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), ("copy\n" + url.toEncoded()));
    data->setText(local);
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

bool ContainsId(const CDWordArray& ids, DWORD id)
{
    for (int i = 0; i < ids.GetSize(); ++i)
        if (ids.GetAt(i) == id)
            return true;
    return false;
}

// A null list gives an empty result, so callers can loop without a check of their own.
std::vector<int> GetSelectedRows(const CNewListCtrl6* list)
{
    std::vector<int> rows;
    if (!list)
        return rows;
    int pos = -1;
    for (int r = list->GetNextSelected(&pos); r >= 0; r = list->GetNextSelected(&pos))
        rows.push_back(r);
    return rows;
}

// A booking standing on several rows is listed once, and with mitNull all rows without a booking
// share a single 0. The result can therefore be shorter than the selection.
CDWordArray GetSelectedIds(const CNewListCtrl6* list, bool mitNull)
{
    CDWordArray ids;
    for (int r : GetSelectedRows(list)) {
        const DWORD id = list->GetRowData(r);
        if ((id != 0 || mitNull) && !ContainsId(ids, id))
            ids.Add(id);
    }
    return ids;
}

// Widths are kept by column kind, not by position, so they survive another choice of columns. With
// anzahl 3, arten {2, 0} and widths {80, 120} turn breiten {50, 60, 70} into {120, 60, 80}; kind 1
// is not shown and keeps 60. breiten must hold at least anzahl values.
bool StoreListWidthsByKind(CNewListCtrl6* list, const CUIntArray& gezeigt, const std::vector<int>& arten,
                           UINT* breiten, int anzahl, int listNummer)
{
    CUIntArray jetzt;
    jetzt.Copy(gezeigt);
    if (!list || !list->GetColumnWidths(jetzt))
        return false;
    for (int c = 0; c < jetzt.GetSize() && c < int(arten.size()); ++c)
        if (arten[size_t(c)] >= 0 && arten[size_t(c)] < anzahl)
            breiten[arten[size_t(c)]] = jetzt[c];
    CArray<int> alle;
    for (int k = 0; k < anzahl; ++k)
        alle.Add(int(breiten[k]));
    CStammdaten().SetListWidths(listNummer, alle);
    return true;
}
