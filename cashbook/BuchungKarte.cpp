/*
 * Turns one CBuchungInfo into the card's texts, from top to bottom, without touching a window.
 * Build fills the text members and at the same time appends them, with grey captions and empty
 * spacer lines, to a local list, which is joined into m_druckText at the end. A new text must
 * therefore go into a member and into that list, or the card and its print differ.
 */
#include "cashbook/BuchungKarte.h"

#include "cashbook/Buchung.h"
#include "foundation/Money.h"
#include "foundation/TokenList.h"
#include "platform/Arrays.h"
#include "foundation/Translate.h"
#include "store/EuLand.h"
#include "store/KontenVerzeichnis.h"

namespace {

constexpr UINT kStrEinnahmen = 4113;
constexpr UINT kStrAusgaben = 4114;
constexpr UINT kStrUst = 375;
constexpr UINT kStrNetto = 374;
constexpr UINT kStrBuchungskonto = 190;
constexpr UINT kStrUstId = 477;
constexpr UINT kStrEuLand = 439;

CString Gray(const CString& text)
{
    return "<gray>" + text + "</gray>";
}

/// "<h1>number name</h1>" and the account's symbol.
CString KontoText(int32_t nummer, int32_t& symbol)
{
    const CKontoInfo konto = GetKontenVerzeichnis().Get(nummer);
    symbol = konto.m_symbol;
    CString text;
    text.Format("<h1>%s %s</h1>", FormatKontonummer(nummer).GetString(), konto.m_bezeichnung.GetString());
    return text;
}

}  // namespace

void CBuchungKarte::Build(const CBuchungInfo& info)
{
    CStringArray lines;
    const bool ausgabe = info.m_art != 1;

    m_datum = info.m_datum.FormatLong();
    lines.Add(Gray(m_datum));

    m_konto = KontoText(info.m_konto, m_kontoSymbol);
    lines.Add(m_konto);

    m_art = LoadStringId(ausgabe ? kStrAusgaben : kStrEinnahmen);
    lines.Add("");
    lines.Add(Gray(m_art));

    // Expenses are shown with the sign turned: m_brutto -11900 appears as 11900, while a positive
    // 500 on the expense side becomes -500 and is set in red.
    const int32_t betrag = ausgabe ? -info.m_brutto : info.m_brutto;
    const bool rot = betrag < 0;
    m_betrag.Format("<h1>%s%s%s</h1>", rot ? "<red>" : "", FormatBetragGroupedWaehrung(betrag).GetString(),
                    rot ? "</red>" : "");
    lines.Add(m_betrag);

    m_ustSatz.Format("%s %s", LoadStringId(kStrUst).GetString(), FormatBetragKurz(info.m_ustSatz, "%").GetString());
    lines.Add("");
    lines.Add(Gray(m_ustSatz));

    if (info.m_ust == 0) {
        m_ust = Gray("-");
    } else {
        const int32_t ust = ausgabe ? -info.m_ust : info.m_ust;
        // VAT on top of the amount: a hint of the size, not part of the sum.
        m_ust = info.m_netto == info.m_brutto ? "+/- " + FormatBetragPunkt(ust) : FormatBetragGroupedWaehrung(ust);
    }
    lines.Add(m_ust);

    m_netto = info.m_netto == 0 ? Gray("-") : FormatBetragGroupedWaehrung(ausgabe ? -info.m_netto : info.m_netto);
    lines.Add("");
    lines.Add(Gray(LoadStringId(kStrNetto)));
    lines.Add(m_netto);

    m_gegenkonto = KontoText(info.m_gegenkonto, m_gegenSymbol);
    lines.Add("");
    lines.Add(Gray(LoadStringId(kStrBuchungskonto)));
    lines.Add(m_gegenkonto);

    CString text, ustId;
    // An ID line is taken out of the text and normalised: " id: de 123 456" gives "DE123456", cut
    // to 15 characters. A later ID line replaces an earlier one.
    const CTokenList parts(info.m_volltext, "\n");
    for (int i = 0; i < parts.GetCount(); ++i) {
        CString line = parts.GetAt(i);
        line.Trim();
        const CString head = line.Left(3);
        if (head.CompareNoCase("ID=") == 0 || head.CompareNoCase("ID:") == 0) {
            ustId = line.Mid(3);
            ustId.Trim();
            ustId.Remove(' ');
            ustId.MakeUpper();
            ustId = ustId.Left(15);
            continue;
        }
        if (line.IsEmpty())
            continue;
        // The break goes in front of a line only when text is already there, so dropped blank
        // lines and ID lines leave no gap.
        if (!text.IsEmpty())
            text += "<br>";
        text += line;
    }
    // The VAT id takes precedence; the EU country is named only without one, and only for income
    // with m_ustAufschlag set.
    if (!ustId.IsEmpty())
        m_text.Format("%s<br><br>%s:    <b>%s</b>", text.GetString(), LoadStringId(kStrUstId).GetString(),
                      ustId.GetString());
    else if (info.m_ustAufschlag && info.m_art == 1)
        m_text.Format("%s<br><br>%s:    <b>%s</b>", text.GetString(), LoadStringId(kStrEuLand).GetString(),
                      FormatEuLand(info.m_euLand).GetString());
    else
        m_text = text;
    lines.Add("");
    lines.Add(m_text);

    m_druckText.Empty();
    // An empty entry yields two breaks in a row, which is the gap between the blocks.
    for (int i = 0; i < lines.GetSize(); ++i) {
        if (i > 0)
            m_druckText += "<br>";
        m_druckText += lines[i];
    }
}
