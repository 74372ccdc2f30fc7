/*
 * Copies chart data sets and labels their columns with consecutive months.
 */
#include "evaluations/StatDaten.h"

#include <algorithm>

#include "foundation/Datum.h"
#include "foundation/Today.h"

CStatDaten::CStatDaten() = default;

CStatDaten::~CStatDaten() = default;

void CStatDaten::Copy(const CStatDaten& src)
{
    // Only the count is clamped, so 250 becomes 100; the value and label arrays are copied whole,
    // including entries beyond the count.
    m_anzahl = std::clamp(src.m_anzahl, 0, kMaxWerte);
    std::copy(std::begin(src.m_werte), std::end(src.m_werte), std::begin(m_werte));
    m_farbe = src.m_farbe;
    for (int i = 0; i < kMaxWerte; ++i)
        m_labels[i] = src.m_labels[i];
    m_art = src.m_art;
    m_markiert = src.m_markiert;
    m_titel = src.m_titel;
    m_ganzzahlig = src.m_ganzzahlig;
    m_referenz = src.m_referenz;
    m_referenzFarbe = src.m_referenzFarbe;
}

void CStatDaten::SetMonthLabels(int monat, int jahr)
{
    // Two-digit years are completed: 50 becomes 2050, 51 becomes 1951, and 100 or more stays as
    // given.
    if (jahr < 51)
        jahr += 2000;
    else if (jahr < 100)
        jahr += 1900;
    monat = std::clamp(monat, 1, 12);
    const CDatum heute = GetToday();
    // Cleared first, so no column stays highlighted when today lies outside the 100 months.
    m_markiert = -1;
    for (int i = 0; i < kMaxWerte; ++i) {
        CString label = GetMonthNameByIndex(monat - 1).Left(3);
        // Starting at month 11 of 2023, index 0 gets '23 and index 2 gets '24.
        if (i == 0 || monat == 1) {
            CString jahrText;
            jahrText.Format("'%02d", jahr % 100);
            label += jahrText;
        }
        m_labels[i] = label;
        if (heute.GetMonth() == monat && heute.GetYear() == jahr)
            m_markiert = i;
        if (++monat > 12) {
            monat = 1;
            ++jahr;
        }
    }
}

CString CStatDaten::GetLabel(int index) const
{
    return index >= 0 && index < kMaxWerte ? m_labels[index] : CString();
}
