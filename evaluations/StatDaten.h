#pragma once
// CStatDaten: one data set of the line chart on the statistics page: up to
// 100 values in currency units with their column labels, a colour, the
// chart style (read from the first set only), the highlighted column and
// the legend title.
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CStatDaten
{
public:
    static constexpr int kMaxWerte = 100;

    CStatDaten();
    ~CStatDaten();

    /// Count, values, colour, labels, style, highlighted column and title of \p src.
    void Copy(const CStatDaten& src);
    /// The labels of 100 consecutive months from \p monat of \p jahr: "Jan'24",
    /// "Feb", ... with the year on the first label and every January. Today's
    /// month becomes the highlighted column.
    void SetMonthLabels(int monat, int jahr);
    CString GetTitle() const { return m_titel; }
    CString GetLabel(int index) const;

    int m_ganzzahlig = 1;            ///< labels without decimals
    int m_anzahl = 0;                ///< values in use, 0..100
    double m_werte[kMaxWerte] = {};
    COLORREF m_farbe = 0;
    CString m_labels[kMaxWerte];
    int m_art = 0;                   ///< 0 lines, 1 stacked, 2 bars, 3 bars with a reference line
    int m_markiert = -1;             ///< highlighted column, -1 none
    CString m_titel;
    double m_referenz = 0;
    COLORREF m_referenzFarbe = RGB(192, 0, 0);
};
