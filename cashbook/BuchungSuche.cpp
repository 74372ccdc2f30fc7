/*
 * Turns what the user typed into criteria, tests bookings against them and puts them into words
 * for captions. SetSuchtext decides between amount, receipt number and plain text and sets
 * m_suchtext, m_betrag and m_belegnummer together; Matches relies on that agreement. The search
 * dialog is reached through a replaceable function, so EditDialog works on a copy of the values
 * and takes them over only on OK. The account directory supplies an account's kind and name.
 */
#include "cashbook/BuchungSuche.h"

#include <cstdlib>
#include <utility>

#include "cashbook/Buchung.h"
#include "dialogs/SuchenDlg.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "store/KontenVerzeichnis.h"

void CBuchungSuche::Reset()
{
    m_suchtext.Empty();
    m_betrag = 0;
    m_belegnummer = 0;
    m_zeitraumAktiv = 0;
    // Read before InitCurrentMonth and put back after it, so a period that follows today still
    // does so after a reset.
    const bool follow = m_zeitraum.IsFollowToday();
    m_zeitraum.InitCurrentMonth();
    m_zeitraum.SetFollowToday(follow);
    m_zeitraum.SetTo(m_zeitraum.GetTo());  // open end exactly when the end is today
    m_kontoAktiv = 0;
    m_konto = 0;
    m_art = 0;
    m_zweitesKonto = 0;
    m_markierung = -1;
}

void CBuchungSuche::SetSuchtext(const CString& text)
{
    // Cleared first because Matches looks at the amount before the text: an amount left from the
    // last search would hide the new text.
    m_betrag = 0;
    m_belegnummer = 0;
    const CString mark = GetDecimalMark();
    const int at = text.Find(mark);
    // An amount needs a decimal mark and a leading non-zero number; "Miete, Mai" has the comma,
    // but atoi gives 0, so it stays a text search.
    if (text.GetLength() >= 2 && std::atoi(text) != 0 && at >= 0) {
        const CString fraction = text.Mid(at + mark.GetLength());
        // "1.234,56": a grouping mark does not end the units.
        CString whole = text.Left(at);
        // "1.234,56" becomes 1234 here, giving 123400 + 56 = 123456; with the dot left in, atoi
        // would stop at 1.
        whole.Remove(mark == "," ? '.' : ',');
        const int32_t units = std::atoi(whole) * 100;
        int32_t cents = std::atoi(fraction);
        // A single digit means tenths: "45,7" gives 4500 + 70 = 4570.
        if (fraction.GetLength() == 1)
            cents *= 10;
        m_betrag = std::abs(cents) + std::abs(units);
        m_suchtext = FormatBetragWaehrung(m_betrag);
        return;
    }
    bool receipt = text.GetLength() < 7;
    for (int i = 0; i < text.GetLength() && receipt; ++i) {
        const char c = text.GetAt(i);
        receipt = (c >= '0' && c <= '9') || c == ' ' || c == '#';
    }
    if (receipt) {
        CString digits(text);
        // atoi gives 0 at a leading "#"; without it "#4711" yields 4711. Empty text yields 0,
        // which is no receipt search.
        digits.Remove('#');
        m_belegnummer = std::atoi(digits);
    }
    m_suchtext = text;
}

namespace {

SuchenDialogFn& InstalledDialog()
{
    static SuchenDialogFn dialog;
    return dialog;
}

}  // namespace

SuchenDialogFn SetSuchenDialog(SuchenDialogFn dialog)
{
    // The old function is moved out and the slot refilled at once, so the caller can put the old
    // one back later.
    SuchenDialogFn before = std::move(InstalledDialog());
    InstalledDialog() = std::move(dialog);
    return before;
}

void InstallSuchenDialog()
{
    SetSuchenDialog(RunSuchenDialog);
}

bool CBuchungSuche::EditDialog(CWnd* parent)
{
    const SuchenDialogFn& dialog = InstalledDialog();
    if (!dialog)
        return false;
    SuchenDialogWerte werte;
    werte.suchtext = m_suchtext;
    werte.zeitraumAktiv = m_zeitraumAktiv;
    werte.zeitraum = m_zeitraum;
    werte.kontoAktiv = m_kontoAktiv;
    werte.konto = m_konto;
    werte.markierung = m_markierung;
    if (!dialog(parent, werte))
        return false;
    SetSuchtext(werte.suchtext);
    m_markierung = werte.markierung;
    m_zeitraumAktiv = werte.zeitraumAktiv;
    m_zeitraum = werte.zeitraum;
    m_kontoAktiv = werte.kontoAktiv;
    m_konto = werte.konto;
    // The dialog does not show these two; a value left by a report would go on narrowing the
    // search unseen.
    m_art = 0;
    m_zweitesKonto = 0;
    return true;
}

int32_t GetSuchArt(const CBuchung& b)
{
    // The sign is only the fallback: -5000 on an income account (kind 1) is still income. An
    // amount of 0 counts as income.
    int32_t k = b.m_betrag < 0 ? 2 : 1;
    if (b.m_gegenkonto > 0) {
        const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
        const int i = dir.FindIndex(b.m_gegenkonto);
        if (i >= 0 && (dir.GetAt(i).m_art == 1 || dir.GetAt(i).m_art == 2))
            k = dir.GetAt(i).m_art;
    }
    return k;
}

bool CBuchungSuche::Matches(const CBuchung& b) const
{
    if (m_art != 0 && GetSuchArt(b) != m_art)
        return false;
    if (m_markierung == 0 && b.m_markierung == 0)
        return false;
    if (m_markierung > 0 && b.m_markierung != m_markierung)
        return false;
    if (m_kontoAktiv) {
        if (m_zweitesKonto > 0 && m_zweitesKonto != b.m_finanzkonto && m_zweitesKonto != b.m_gegenkonto)
            return false;
        if (m_konto != b.m_finanzkonto && m_konto != b.m_gegenkonto)
            return false;
    }
    if (m_zeitraumAktiv && !m_zeitraum.Contains(b.m_datum))
        return false;
    // The amount decides alone, since m_suchtext then holds only its formatted form.
    if (m_betrag != 0)
        return std::abs(b.m_betrag) == m_betrag;
    if (m_suchtext.IsEmpty())
        return true;
    // A receipt number that differs is no refusal: "4711" also finds bookings with 4711 in their
    // text.
    if (m_belegnummer > 0 && m_belegnummer == b.m_belegnummer)
        return true;
    CString haystack(b.m_text);
    // Line breaks go without a blank in their place: "Miete\r\nMai" is searched as "mietemai".
    haystack.Remove('\r');
    haystack.Remove('\n');
    haystack.MakeLower();
    CString needle(m_suchtext);
    needle.MakeLower();
    return haystack.Find(needle) >= 0;
}

CString CBuchungSuche::Describe() const
{
    CString r = m_suchtext;
    auto append = [&r](const CString& part) {
        if (!r.IsEmpty())
            r += ", ";
        r += part;
    };
    if (m_kontoAktiv) {
        CString part = FormatKontonummer(m_konto);
        const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
        const int i = dir.FindIndex(m_konto);
        if (m_konto == 0)
            part += " " + TranslateText("Ohne Kontoangabe");
        else if (i >= 0)
            part += " " + dir.GetAt(i).m_bezeichnung;
        append(part);
    }
    if (m_zeitraumAktiv)
        append(m_zeitraum.GetCaption());
    if (m_markierung >= 0)
        append(m_markierung == 0 ? LoadStringId(482) : GetMarkierungName(m_markierung));
    if (m_suchtext.IsEmpty())
        return r;
    return TranslateText("Suchen nach:") + " " + r;
}

CBuchungSuche& GetBuchungSuche()
{
    static CBuchungSuche suche;
    return suche;
}
