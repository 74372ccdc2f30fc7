/*
 * Gathers what a report needs besides its figures: switches and left-out accounts, the comparison
 * period, the currency note and account names. LoadOptions fills the parameter object from the
 * global option table, so it has to run again when the options or the report kind change. The
 * other functions return new values and leave their arguments unchanged.
 */
#include "evaluations/ReportParameter.h"

#include <algorithm>

#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionTable.h"

void CReportParameter::LoadOptions(int art)
{
    const COptionTable& options = GetOptionTable();
    m_ust = options.GetInt(5, 1) != 0;
    m_guvPrivat = options.GetInt(28, 1) != 0;
    m_guvUst = options.GetInt(29, 1) != 0;
    m_vorjahr = options.GetInt(31, 1) != 0;
    m_kontengruppen = options.GetInt(41, 1) != 0;
    for (int i = 0; i < 6; ++i)
        m_guvUeberschrift[i] = options.GetGuVHeading(i);
    const CDWordArray none;
    // The sum relies on the enum values 0 to 2; renumbering ReportArt would read other options.
    if (art >= kReportEinnahmen && art <= kReportKomplett)
        options.GetIntList(8 + art, m_ohneKonten, none);
    else if (art >= kReportGuv && art <= kReportMoss)
        options.GetIntList(30, m_ohneKonten, none);
}

namespace {
CDatum OneYearBack(const CDatum& d)
{
    // An unset date stays unset, so no day or month is taken from it.
    if (!d.IsSet())
        return d;
    const int month = d.GetMonth();
    const int year = d.GetYear() - 1;
    return CDatum(std::min(d.GetDay(), CDatum::MonthLength(month, year)), month, year);
}
} // namespace

CZeitraum GetVorjahresZeitraum(const CZeitraum& zeitraum, bool keepFlags)
{
    CZeitraum v;
    v.InitDMY(0, 0, 0, 0, 0, 0);
    v.SetFrom(OneYearBack(zeitraum.GetFrom()));
    // The flags go in before the end date, so SetTo already works on a period that carries them.
    if (keepFlags) {
        v.SetOpenEnd(zeitraum.IsOpenEnd());
        v.SetFollowToday(zeitraum.IsFollowToday());
    }
    v.SetTo(OneYearBack(zeitraum.GetTo()));
    return v;
}

CString FormatWaehrungHinweis(UINT id)
{
    CString text;
    FormatStringResource(text, id, GetWaehrung());
    return text;
}

CString FormatReportKonto(int32_t nummer)
{
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    const CString name = nummer <= 0 ? LoadStringId(167) : dir.GetAt(dir.FindIndex(nummer)).m_bezeichnung;
    CString s;
    s.Format("%s %s", FormatKontonummer(nummer).GetString(), name.GetString());
    return s;
}
