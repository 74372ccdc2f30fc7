#pragma once
// CamtFrueher: the entries of a camt.052 document read as earlier versions
// of the program read them, so that the turnovers they stored are known
// again when the bank sends the document once more.
//
// Before it read XML as XML, the program read the whole document in the
// code page unless "UTF-8" stood anywhere in it, every entity but the five
// of XML and every character reference as a blank, and a CDATA section,
// comment or processing instruction inside the root as an element that
// opens, so that the elements after it stood one level deeper and the
// entries after it were not read at all. Later versions, up to those
// that marked their lines with CBankingItem::kLesartCamtLatin1, read a
// document declared ISO-8859-15 as Windows-1252.
//
// The fetch keeps a document only where such a reading may differ
// (LiestAnders: one look at its bytes), and reads again only the entries of
// the turnovers a book needs, each over its own bytes: what the earlier
// reading took from the rest of the document is found by one pass over its
// bytes that builds nothing.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fints/FinUmsatz.h"
#include "foundation/JsonValue.h"

class CamtFrueher {
public:
    /// Which versions read an entry so: versions before the first that
    /// marked what it stored with its reading (those before the XML reader;
    /// those that stored a batch by its last transaction), or every version
    /// before the one that read a report declared ISO-8859-15 as it
    /// declares it (they read it as Windows-1252).
    enum class Art { VorMarken, Vorige };

    /// Whether the book holds a line that versions reading as \p art read
    /// may have stored of the day \p datum (the date text of a camt record)
    /// and the amount \p betrag (hundredths, signed) of a camt entry: only
    /// then is its document kept for that reading.
    using Zeile = std::function<bool(const CString& datum, int32_t betrag, Art art)>;

    /// False when the versions before read \p xml as this one does: no byte
    /// above 0x7F that they read in another encoding, no entity other than
    /// &quot; &apos; &lt; &gt; &amp;, no CDATA section, comment or
    /// processing instruction inside the root element.
    static bool LiestAnders(std::string_view xml);

    /// How the reading before the XML reader went through \p xml (borrowed:
    /// it must outlive this), found in one pass over its bytes that looks
    /// at \p stop now and then: which entries it read, and what it read of
    /// the document around them.
    explicit CamtFrueher(std::string_view xml, const std::atomic<bool>* stop = nullptr);
    ~CamtFrueher();
    CamtFrueher(const CamtFrueher&) = delete;
    CamtFrueher& operator=(const CamtFrueher&) = delete;

    /// The record (as CamtParser::ParseEntry makes one) the reading before
    /// the XML reader made of the entry that stands at bytes [\p von,
    /// \p bis) (CamtParser::GetEntryPlaces), read over its own bytes in time
    /// and memory that grow with them. False when that reading read the
    /// entry as this one does, did not read it (the document refused, the
    /// entry of a report before the last or behind a section that put it
    /// deeper), could not read its amount, when it builds more than some
    /// times the entry's bytes, and when \p stop is set meanwhile.
    bool GetEntry(size_t von, size_t bis, XJsonValue& record, const std::atomic<bool>* stop = nullptr) const;

    /// Takes the k-th of the turnovers asked for: an earlier version's
    /// reading of it and which versions read it so.
    using Gelesen = std::function<void(size_t k, FinUmsatz u, Art art)>;
    /// The readings earlier versions made otherwise than this one of the
    /// camt turnovers \p gesucht, all of the document \p dokument as it was
    /// fetched (FinUmsatz::camtDokument): each is handed to \p gelesen.
    /// The readings of the versions before the reading marks only with
    /// \p vorMarken, where lines of theirs wait for them. Stops soon when
    /// \p stop is set.
    static void Lies(std::string_view dokument, const std::vector<const FinUmsatz*>& gesucht, const Gelesen& gelesen,
                     const std::atomic<bool>* stop, bool vorMarken = true);
    /// Whether a version that read ISO-8859-15 as Windows-1252 read an
    /// entry of one of \p dokumente otherwise: they are so declared and hold
    /// one of the bytes where the two differ.
    static bool HasLatin1Lesart(const std::vector<CString>& dokumente);
    static bool HasLatin1Lesart(std::string_view dokument);

private:
    struct Stelle {
        size_t von, bis;   // the element, to where the reading ended it
        size_t acct;       // the account element of its report before it, npos for none
    };
    std::string_view m_text;      // up to its first zero byte, as the reading had it
    bool m_utf8 = false;          // "UTF-8" stands in it: read as UTF-8
    int m_anders = 0;             // which bytes it read otherwise (a Kodierung of the .cpp)
    struct Konto {
        Stelle stelle;
        bool gelesen = false;   // read: lesbar and iban hold
        bool lesbar = false;
        CString iban;
    };
    std::vector<Stelle> m_eintraege;        // of the report read last, in order
    mutable std::vector<Konto> m_konten;    // its account elements, each read at its first entry
};
