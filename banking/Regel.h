#pragma once
// CRegel: a recognition rule (record type 13). Its criteria recognise a
// recurring bank transaction; its booking settings say how such a
// transaction is booked (main booking and an optional fee or remainder
// booking). Text comparisons fold only the letters A to Z; umlauts are
// compared as they are.
#include <cstdint>

#include "foundation/Datum.h"
#include "platform/CString.h"
#include "store/VarData.h"

class CBankingItem;
class CBuchung;
class CWnd;

class CRegel : public CVarData {
public:
    /// Which transactions the direction criterion lets through.
    enum Richtung { RICHTUNG_ALLE = 0, RICHTUNG_EINNAHMEN = 1, RICHTUNG_AUSGABEN = 2 };
    /// How the booking amounts are formed.
    enum BetragsArt { BETRAG_UMSATZ = 0, BETRAG_MIT_GEBUEHR = 1, BETRAG_SPLIT = 2 };
    /// How a booking's text is formed.
    enum TextArt {
        TEXT_AUFTRAGGEBER = 0,
        TEXT_VERWENDUNG = 1,
        TEXT_AUFTRAGGEBER_VERWENDUNG = 2,
        TEXT_FEST = 3,
        TEXT_FEST_AUFTRAGGEBER = 4,
    };

    CRegel();

    /// Every field to its default: no criterion, the current currency, EU
    /// country -1 and last used today.
    void Init() override;
    /// Always writes the extension block and the last-used date; an older
    /// record without them reads with their defaults.
    void Serialize(CVarArchiv& ar) override;

    /// True when every enabled criterion holds for \p t.
    bool Matches(const CBankingItem& t) const;
    /// The pattern test: parts joined by "&" must all match; a part matches
    /// when one of its "|" alternatives (trimmed, lower-cased, not empty)
    /// occurs in the lower-cased \p text, "#" standing for any digit.
    static bool MatchPattern(const char* text, const char* pattern);

    /// Fills \p b (reset first) as the main booking of \p t: main account,
    /// text, VAT rate and the amount by the amount method. With
    /// \p internModus a receipt number is taken from the purpose of an
    /// income. Returns 1.
    int CreateHauptBuchung(const CBankingItem& t, CBuchung& b, bool internModus = false) const;
    /// Fills \p b as the fee or remainder booking; true when its amount is
    /// not 0 (method 0 never gives one).
    bool CreateGebuehrBuchung(const CBankingItem& t, CBuchung& b) const;

    /// The rule editor on a copy of the fields; on OK they are copied back,
    /// the rule counts as edited and the file as changed. The caller stores
    /// the rule. True on OK. Built with the dialogs (shell/RegelDlgs.cpp).
    bool Edit(CWnd* parent);

    CDatum GetDatum() const { return m_datum; }
    void SetZweckMuster(const CString& s) { m_zweckMuster = s; }
    void SetNameMuster(const CString& s) { m_nameMuster = s; }
    CString GetNameMuster() const { return m_nameMuster; }
    CString GetVerwendungNicht() const { return m_verwendungNicht; }
    void SetCredIdText(const CString& s) { m_credIdText = s; }
    CString GetCredIdText() const { return m_credIdText; }
    void SetMandatText(const CString& s) { m_mandatText = s; }
    CString GetMandatText() const { return m_mandatText; }
    CString GetBuchungsText() const { return m_buchungsText; }
    CString GetGebuehrText() const { return m_gebuehrText; }

    CString m_name;
    BOOL m_kontoFilter = 0;         // criterion: only transactions of m_kontoId
    int32_t m_kontoId = 0;          // record id of the CBankingKonto
    BOOL m_zweckAktiv = 0;          // criterion: purpose matches m_zweckMuster
    CString m_zweckMuster;
    BOOL m_ausschlussAktiv = 0;     // criterion: purpose must not match m_verwendungNicht
    CString m_verwendungNicht;
    BOOL m_nameAktiv = 0;           // criterion: payer data contain m_nameMuster
    CString m_nameMuster;
    BOOL m_betragAktiv = 0;         // criterion: equal absolute amount and currency
    int32_t m_betrag = 0;
    CString m_waehrung;
    int32_t m_richtung = RICHTUNG_ALLE;
    BOOL m_bearbeitet = 0;          // confirmed in the rule dialog at least once
    int32_t m_betragsArt = BETRAG_UMSATZ;
    int32_t m_festBetrag = 0;       // used by BETRAG_SPLIT
    int32_t m_hauptKonto = 0;
    int32_t m_gebuehrKonto = 0;
    int32_t m_hauptTextArt = TEXT_AUFTRAGGEBER;
    int32_t m_gebuehrTextArt = TEXT_AUFTRAGGEBER;
    CString m_buchungsText;         // fixed text of the main booking
    CString m_gebuehrText;          // fixed text of the fee booking
    int32_t m_hauptUstSatz = 0;
    int32_t m_gebuehrUstSatz = 0;
    BOOL m_credIdAktiv = 0;         // criterion: creditor id contains m_credIdText
    CString m_credIdText;
    BOOL m_mandatAktiv = 0;         // criterion: mandate reference contains m_mandatText
    CString m_mandatText;
    BOOL m_reserviertFlag = 0;      // kept as read
    CString m_reserviertText;       // kept as read
    int32_t m_euLand = -1;          // EU country of the main VAT rate; -1 none
    CDatum m_datum;                 // last used; drives forgetting

private:
    /// The extension block (creditor id, mandate, reserved, EU country) to its defaults.
    void ClearErweiterung();
};

/// True when \p pattern occurs in \p text at some position, each "#" of the
/// pattern matching one digit. Byte by byte; a pattern running past the
/// end of the text does not match there.
bool MatchDigitWildcard(const char* text, const char* pattern);
