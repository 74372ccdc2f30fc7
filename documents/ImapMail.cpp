/*
 * Holds one mail document per fetched PDF attachment and the blocked sender addresses, and fills a
 * document's receipt values from its PDF. Analyse goes from account, folder, uid and attachment
 * name to the cached file, extracts its text and keeps what ReadBelegWerte finds. Blocked
 * addresses are loaded into a byte-sorted list, which IsBlocked searches with the normalised
 * sender. The dialogs are reached through function pointers that have to be set first; until then
 * editing and showing count as cancelled.
 */
#include "documents/ImapMail.h"

#include <cstring>
#include <new>

#include "documents/ImapCache.h"
#include "documents/PdfReader.h"
#include "documents/PdfText.h"
#include "store/VarArchiv.h"
#include "store/VarBase.h"
#include "resources/resource.h"

namespace {

bool (*g_filterDialog)(CString&, CWnd*) = nullptr;

// Sorting, inserting and searching must share this order, or the binary search misses entries that
// are there.
bool LessBytes(const CString& a, const CString& b) { return std::strcmp(a.GetString(), b.GetString()) < 0; }

}  // namespace

ImapMail::ImapMail() : CVarData(VT_IMAPMAIL) { Init(); }

void ImapMail::Init()
{
    ClearBase();
    m_datum.Clear();
    m_uhrzeit.Clear();
    m_konto.Empty();
    m_uid = 0;
    m_folder.Empty();
    m_sender.Empty();
    m_subject.Empty();
    m_attachment.Empty();
    m_buchungId = 0;
    m_removed = 0;
    m_candidateId = 0;
    m_belegDatum.Clear();
    m_betrag = 0;
    m_mwst = 0;
    m_finanzKonto = 0;
}

void ImapMail::Serialize(CVarArchiv& ar)
{
    // One sequence of calls serves reading and writing, so moving a line changes both and existing
    // records would be read into the wrong fields.
    int32_t version = 1;  // read and ignored
    ar.ExchangeInt(version);
    ar.ExchangeDatum(m_datum);
    ar.ExchangeUhrzeit(m_uhrzeit);
    ar.ExchangeString(m_konto);
    ar.ExchangeInt(m_uid);
    ar.ExchangeString(m_folder);
    ar.ExchangeString(m_sender);
    ar.ExchangeString(m_subject);
    ar.ExchangeString(m_attachment);
    ar.ExchangeInt(m_buchungId);
    ar.ExchangeInt(m_removed);
    ar.ExchangeInt(m_mwst);
    ar.ExchangeDatum(m_belegDatum);
    ar.ExchangeInt(m_betrag);
    ar.ExchangeInt(m_candidateId);
    if (!ar.IsStoring())
        m_finanzKonto = 0;  // a choice of this run only
}

CString ImapMail::GetFileName() const
{
    CString name;
    name.Format("%d_%s", m_uid, m_attachment.GetString());
    return name;
}

CString ImapMail::GetFilePath() const { return GetImapCacheFolder(m_konto, m_folder) + GetFileName(); }

bool ImapMail::Analyse()
{
    CPdfText text;
    if (!ExtractPdfText(GetFilePath(), text))
        return false;
    // The same reading as a booking from a PDF: the invoice's own date and
    // the amount to be paid, not the latest date and the largest number.
    BelegWerte werte;
    ReadBelegWerte(text, werte);
    const int32_t betrag = werte.brutto;
    const CDatum datum = werte.datum;
    const int32_t mwst = werte.ustSatz;
    // Whether a date is set is compared first, so two unset dates count as equal and IsNotEqual
    // only decides when both are set.
    const bool changed = betrag != m_betrag || datum.IsSet() != m_belegDatum.IsSet() ||
                         (datum.IsSet() && datum.IsNotEqual(m_belegDatum)) || mwst != m_mwst;
    m_betrag = betrag;
    m_belegDatum = datum.IsSet() ? datum : CDatum();
    m_mwst = mwst;
    return changed;
}

std::unique_ptr<ImapMail> NewImapMail()
{
    return std::unique_ptr<ImapMail>(new (std::nothrow) ImapMail());
}

ImapFilter::ImapFilter() : CVarData(VT_IMAPFILTER) { Init(); }

void ImapFilter::Init()
{
    ClearBase();
    m_address.Empty();
}

void ImapFilter::Serialize(CVarArchiv& ar)
{
    int32_t version = 1;  // read and ignored
    ar.ExchangeInt(version);
    ar.ExchangeString(m_address);
}

bool ImapFilter::Edit(CWnd* parent)
{
    // The dialog works on a copy, so cancelling leaves m_address as it was.
    CString address = m_address;
    if (!g_filterDialog || !g_filterDialog(address, parent))
        return false;
    m_address = address.MakeLower();
    return true;
}

void SetImapFilterDialog(bool (*edit)(CString&, CWnd*)) { g_filterDialog = edit; }

namespace {
ImapMailShowFn g_showDialog = nullptr;
}  // namespace

void SetImapMailShowDialog(ImapMailShowFn show) { g_showDialog = show; }

int ImapMail::ShowDocument(CWnd* parent, bool mailMode)
{
    return g_showDialog ? g_showDialog(*this, parent, mailMode) : IDCANCEL;
}

CString NormaliseMailAddress(const CString& address)
{
    CString normal = address;
    normal.MakeLower();
    normal.Trim();
    return normal;
}

bool ContainsSortedText(const Uni::ArrayT<CString>& list, const CString& text)
{
    // Halves [low, high) down to the first entry not less than text. For "c" in a, c, e: mid 1
    // gives high 1, mid 0 gives low 1, and entry 1 matches. An empty list ends with low 0 and
    // answers false.
    int low = 0, high = list.GetSize();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (LessBytes(list[mid], text))
            low = mid + 1;
        else
            high = mid;
    }
    return low < list.GetSize() && std::strcmp(list[low].GetString(), text.GetString()) == 0;
}

int InsertSortedText(Uni::ArrayT<CString>& list, const CString& text)
{
    int i = list.GetSize();
    // Walks back from the end and stops at an equal entry, so duplicates are kept: "c" into a, c,
    // e goes to index 2.
    while (i > 0 && LessBytes(text, list[i - 1]))
        --i;
    list.InsertAt(i, text);
    return i;
}

bool BlockedMailArray::Load()
{
    RemoveAll();
    ImapFilter filter;
    while (filter.ReadNext())
        Add(filter.m_address);
    // ReadNext delivers records in store order, but ContainsSortedText needs them ascending.
    Sort(LessBytes);
    return true;
}

bool BlockedMailArray::IsBlocked(const CString& address) const
{
    return ContainsSortedText(*this, NormaliseMailAddress(address));
}

ImapMail& GetAuswahlImapMail()
{
    // Created at the first call and shared by all callers, so a change made through the reference
    // stays for the next one.
    static ImapMail mail;
    return mail;
}
