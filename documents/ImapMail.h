#pragma once
// What the documents inbox knows about the mailbox, kept in the open data
// file: one ImapMail record per PDF attachment fetched from the mailbox (a
// "mail document", type 15) and one ImapFilter record per blocked sender
// address (type 16).
//
// A mail document is "new" (removed 0), "removed" (removed 1, no booking) or
// "booked" (removed 1 and a booking id). Its file is the downloaded
// attachment in the attachment cache (ImapCache.h), which is kept per
// account, folder and UIDVALIDITY, so that a uid of another folder or of an
// older state of the folder never names its file.
#include <cstdint>
#include <memory>

#include "foundation/Datum.h"
#include "foundation/Uhrzeit.h"
#include "platform/ClassVector.h"
#include "platform/CString.h"
#include "platform/UniArrays.h"
#include "store/VarData.h"

class CWnd;

class ImapMail : public CVarData {
public:
    ImapMail();
    void Init() override;
    /// The stored order is fixed by files already written: VAT rate before
    /// receipt date and amount, the candidate last.
    void Serialize(CVarArchiv& ar) override;

    /// "%d_%s" of uid and attachment name ("4711_Rechnung.pdf").
    CString GetFileName() const;
    /// The file name inside the cache folder of the document's account and
    /// folder (ImapCache.h).
    CString GetFilePath() const;

    /// Reads amount, receipt date and VAT rate out of the document's PDF
    /// file as a booking from a PDF does (ReadBelegWerte: the amount to be
    /// paid, negative for a credit note; 0 for a rate when none is named);
    /// true when one of them changed. A file whose text cannot be read
    /// changes nothing.
    bool Analyse();
    /// A new booking from the document through the entry dialog (the
    /// finance account chosen first when none is); on success the document
    /// is booked to it (saving it is the caller's task). False when
    /// cancelled or refused. (shell/DocumentsInbox.cpp)
    bool CreateBooking(CWnd* parent);
    /// Hands the document to the journal's choose-booking view: the journal
    /// filter set to its month and amount, page 17 shown. True.
    bool ChooseBooking();
    /// The preview dialog on the document's file (installed by the user
    /// interface, SetImapMailShowDialog); the id of the button that closed
    /// it, IDCANCEL without one.
    int ShowDocument(CWnd* parent, bool mailMode);

    bool IsNew() const { return m_removed == 0; }
    bool IsBooked() const { return m_removed != 0 && m_buchungId != 0; }

    CDatum m_datum;              ///< date of the mail as the server gives it
    CUhrzeit m_uhrzeit;          ///< its time of day; no time after Init
    CString m_konto;             ///< the inbox account's address
    int32_t m_uid = 0;           ///< IMAP uid in its folder
    CString m_folder;
    CString m_sender;            ///< address only
    CString m_subject;
    CString m_attachment;        ///< file name only, never a folder part
    int32_t m_buchungId = 0;     ///< booking the document went to; 0 = none
    int32_t m_removed = 0;       ///< 1 = no longer in the new list
    int32_t m_candidateId = 0;   ///< the one matching booking; 0 = none
    CDatum m_belegDatum;         ///< recognised in the PDF text
    int32_t m_betrag = 0;        ///< largest amount of the text, hundredths
    int32_t m_mwst = 0;          ///< VAT rate, hundredths of a percent
    int32_t m_finanzKonto = 0;   ///< chosen for a new booking; never stored
};

/// A new mail document on the heap; null when memory runs out.
std::unique_ptr<ImapMail> NewImapMail();

/// Owning list of mail documents, e.g. the new ones of a refresh.
class ImapMailArray : public ClassVector<ImapMail> {};

/// A blocked sender address, held normalised (NormaliseMailAddress).
class ImapFilter : public CVarData {
public:
    ImapFilter();
    void Init() override;
    void Serialize(CVarArchiv& ar) override;
    /// The address dialog; on OK the address is taken lower-cased and true
    /// returned. Storing is the caller's task.
    bool Edit(CWnd* parent);

    CString m_address;
};

/// \p address lower-cased and without white space at both ends.
CString NormaliseMailAddress(const CString& address);

/// A sorted text list: the lower bound of \p text, found only when that
/// entry equals it byte for byte.
bool ContainsSortedText(const Uni::ArrayT<CString>& list, const CString& text);
/// Inserts \p text behind the last entry not greater than it; its index.
int InsertSortedText(Uni::ArrayT<CString>& list, const CString& text);

/// The blocked addresses of the open file, ascending by byte order.
class BlockedMailArray : public Uni::ArrayT<CString> {
public:
    /// Reads every ImapFilter of the main store; true.
    bool Load();
    /// Whether the sender \p address (any case, blanks around) is blocked.
    bool IsBlocked(const CString& address) const;
};

/// The mail document that the choose-booking view of the journal works on.
ImapMail& GetAuswahlImapMail();
#define g_AuswahlImapMail (GetAuswahlImapMail())

/// The dialog of ImapMail::ShowDocument, set by the user interface.
using ImapMailShowFn = int (*)(ImapMail& mail, CWnd* parent, bool mailMode);
void SetImapMailShowDialog(ImapMailShowFn show);

/// The dialog of ImapFilter::Edit, set by the user interface: true on OK
/// with \p address holding the entered text.
void SetImapFilterDialog(bool (*edit)(CString& address, CWnd* parent));
