#pragma once
// CBuchung: the booking (record type 11), one receipt or payment between a
// finance account and a second account. Net and VAT are never stored; every
// page reads a booking as a CBuchungInfo seen from one account, which carries
// the split of the gross amount.
#include "foundation/Datum.h"
#include "platform/CString.h"
#include "platform/UniArrays.h"
#include "store/VarData.h"

class CDruckDokumentBasis;
class CKontenVerzeichnis;
class CWnd;

/// One booking as seen from one account.
struct CBuchungInfo {
    int32_t m_konto = 0;          // the account it is seen from
    int32_t m_gegenkonto = 0;     // the counter account (0 none)
    int32_t m_brutto = 0;         // gross as seen from m_konto
    int32_t m_netto = 0;
    int32_t m_ust = 0;
    int32_t m_art = 0;            // 1 income, 2 expense
    int32_t m_symbol = -1;        // symbol of the counter account
    int32_t m_ustSatz = 0;        // hundredths of a percent
    BOOL m_umbuchung = 0;         // both accounts finance accounts, or neither
    BOOL m_ustAufschlag = 0;      // tax-free EU account: VAT on top of the amount
    BOOL m_privat = 0;
    BOOL m_keinFinanzkonto = 0;   // neither account is a finance account
    BOOL m_euAnderesLand = 0;     // booked with another EU country's VAT rate
    int32_t m_euLand = -1;
    CDatum m_datum;
    int32_t m_belegnummer = 0;
    CString m_volltext;           // the booking text as stored
    CString m_text;               // the text before the VAT-id marker, trimmed
    CString m_ustId;              // the text after the marker

    /// Every number 0 except symbol and EU country (-1), no date, empty
    /// texts. Keeps the texts' buffers, so a reused info does not allocate.
    void Reset();
    /// Net and VAT from the gross, the VAT rate and the VAT-on-top flag,
    /// each rounded half away from zero to the hundredth.
    void SplitVat();
};

/// The reports' list of bookings; it owns its entries.
class CBuchungArray : public Uni::BasicClassArrayT<CBuchungInfo> {
public:
    /// Appends a copy of \p info; false only when memory runs out.
    bool AddCopy(const CBuchungInfo& info);
    /// Orders by date (year, month, day); bookings of one day keep their order.
    void SortByDatum();
};

/// Compares the dates of two bookings: < 0, 0 or > 0.
int CompareBuchungInfoDatum(const CBuchungInfo& a, const CBuchungInfo& b);

class CBuchung : public CVarData {
public:
    CBuchung();

    void Init() override;
    void Serialize(CVarArchiv& ar) override;

    CDatum GetDatum() const { return m_datum; }
    CString GetText() const { return m_text; }
    void SetText(const CString& text) { m_text = text; }
    CString GetDokument() const { return m_dokument; }
    void SetDokument(const CString& name) { m_dokument = name; }
    void SetPendingDokument(const CString& path) { m_pendingDokument = path; }
    /// The text for list cells: line breaks become blanks, the VAT-id
    /// markers "ID:" and "ID=" are removed.
    CString GetListText() const { return ListText(m_text); }
    /// The list form of a stored booking text \p text.
    static CString ListText(CString text);
    /// Fills \p info (fresh or reset) with the booking as seen from account
    /// \p konto (0: from the finance account).
    void GetInfo(int32_t konto, CBuchungInfo& info) const;
    /// The numbers of GetInfo(0, \p info) alone, for the lists that read
    /// every booking: date, receipt number, accounts, gross, rate, net, VAT
    /// and what the counter account gives (symbol, VAT on top, private, EU
    /// country). The kind, the transfer flags and the texts are left as
    /// they were.
    void GetBetraege(CBuchungInfo& info) const;

    /// True, after telling the user (message 355), when the booking lies in
    /// a closed period: on or before the closing date, or, touching the
    /// cash account, on or before the last locked cash day.
    bool IsFestgeschrieben() const;
    /// Gives a pasted booking a receipt number free in its numbering scope:
    /// at least 1, and the largest number of the scope + 1 when its own is
    /// taken. False, nothing changed, for a booking without date.
    bool AssignFreeBeleg();

    /// Shows the booking card as seen from account \p konto. True when the
    /// mark changed there (the caller saves). \p bearbeiten, when given,
    /// is set when the card was left through "Bearbeiten": the caller goes
    /// on to the entry dialog.
    bool ShowCard(CWnd* parent, int32_t konto, bool* bearbeiten = nullptr);
    /// Copies the file \p quelle into the documents folder (under a free
    /// name) and names it as the booking's document. With a \p parent the
    /// card asks first. False when refused or the copy failed; the booking
    /// is then unchanged.
    bool AttachDokument(const CString& quelle, CWnd* parent);
    /// Writes the exchange file and starts the receipt-pad program with it.
    /// False while it still runs, when the file cannot be written or the
    /// program is not found.
    bool SendToQuittung(CWnd* parent) const;

    // Booking operations (BuchungOps.cpp); none stores the booking unless said.
    /// Runs the entry dialog on the booking as account \p konto (0 none)
    /// sees it. True when confirmed: the booking holds the result, seen
    /// from that side, not yet stored. False, after message 355, for a
    /// stored booking in a closed period. A document that cannot be copied
    /// is reported and the booking keeps its old one; a replaced document
    /// of a stored booking goes to m_dokumentFrei, for Save to remove.
    bool EditDialog(CWnd* parent, int32_t konto);
    /// Removes the stored booking and then its document file when no other
    /// stored booking names it. False for a booking never stored or a failed
    /// write; the file then stays.
    bool Delete();
    /// Writes the stored booking back (SaveRecord); once written, the
    /// document it gave up (m_dokumentFrei) is removed unless a stored
    /// booking still names it. False when the write failed: every file stays.
    bool Save();
    /// Takes over date, accounts, receipt number, amount, VAT rate, text,
    /// mark, EU country and document name of \p quelle; nothing else.
    void CopyFrom(const CBuchung& quelle);
    /// Marks the booking in the colour of its kind (expense red, income
    /// green, transfer yellow) or unmarks it. True when the mark changed.
    bool SetMarkierung(bool on);
    /// Copies \p pfad into the documents folder under a free name and names
    /// it as the document; the old file stays. False when \p pfad is empty,
    /// is already the document, or the copy failed (then the user is told
    /// and the booking is unchanged).
    bool SetDokumentFromFile(const CString& pfad);
    /// Shows a PDF document in the program's PDF preview and hands any
    /// other file to the desktop; a missing file is reported.
    void ShowDokument(CWnd* parent) const;
    /// Appends the document on new pages of \p doc, captioned with the
    /// receipt number. False when there is no document or its file is missing.
    bool PrintDokument(CDruckDokumentBasis& doc) const;

    // Stored fields, in the order of the stored form.
    CString m_text;                 // may hold lines; "ID:" starts the partner's VAT id
    CDatum m_datum;
    int32_t m_finanzkonto = 0;      // account whose book shows the booking
    int32_t m_gegenkonto = 0;       // counter account, 0 none
    int32_t m_verknuepfung = 0;     // kind of the link in m_umsatzId; always 0
    int32_t m_belegnummer = 0;      // receipt number, 0 none
    int32_t m_betrag = 0;           // gross in hundredths: > 0 income, < 0 expense
    int32_t m_ustSatz = 0;          // hundredths of a percent; 10000: all VAT
    int32_t m_umsatzId = 0;         // record id of the bank transaction, 0 none
    BOOL m_reserviertA = 1;         // kept as read
    BOOL m_reserviertB = 1;
    CString m_dokument;             // file name in the documents folder
    int32_t m_euLand = -1;          // EU country index, -1 none
    CDatum m_erfassungsdatum;       // the day the booking was made
    CDatum m_aenderungsdatum;       // the day of the last change
    int32_t m_markierung = 0;       // 0 none, 1 red, 2 yellow, 3 green, 4 blue

    // Working fields of the entry dialog; not stored.
    BOOL m_regelLernen = 0;
    int32_t m_splitRest = 0;
    BOOL m_splitVerbergen = 0;
    BOOL m_nachfolgendeErhoehen = 0;
    CString m_pendingDokument;
    /// The document file an edit took away: Save removes it once the
    /// booking is stored without it and no other stored booking names it.
    CString m_dokumentFrei;

private:
    /// The stored fields GetInfo and GetBetraege take as they are.
    void TakeFields(CBuchungInfo& info) const;
    /// What the counter account \p info names (none: nothing) gives \p info.
    void TakeGegenkonto(CBuchungInfo& info, const CKontenVerzeichnis& dir) const;
};

/// Kind of account \p nummer (0 finance, 1 income, 2 expense); for an
/// account not in the directory the kind the amount suggests.
int32_t GetKontoArt(int32_t nummer, int32_t betrag);
/// The VAT id written in a booking text (the last line beginning "ID:" or
/// "ID=" in any case): upper case, without blanks, at most 15 characters.
CString GetUstIdFromText(const CString& text);
