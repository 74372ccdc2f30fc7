#pragma once
// CAuswertungDlg: what the evaluation pages (totals, statistics) share. Their
// head: a title whose link opens the period (its arrows step it) and, at its
// right, a link naming the finance account evaluated (0 all), with the kind
// tabs below and the net/gross switch at their right. The page names the
// four controls and the variable that keeps its account for the program
// run; the base reads the VAT option and the stored net/gross choice, lays
// out and styles the head, keeps the account link, and runs the clicks on
// the title, the account link and the switch, the period step and the
// period dialog. What the page shows it builds again in Reload.
#include <cstdint>
#include <initializer_list>

#include "dialogs/BasicDlg.h"

class CZeitraum;

class CAuswertungDlg : public CBasicDlg
{
public:
    /// The controls of the head.
    struct Kopf {
        UINT titel;   ///< markup text: the title with the period link
        UINT konto;   ///< markup text: the account link
        UINT arten;   ///< tabs: the kinds
        UINT netto;   ///< tabs: gross, net
    };

    /// \p zeitraumCommand opens the period from the command bar; \p konto
    /// is the page's account variable.
    CAuswertungDlg(UINT templateId, const Kopf& kopf, int32_t& konto, UINT zeitraumCommand);

    void UpdateKontoLink();
    bool IsNetto() const { return m_netto; }

protected:
    /// Gives the head its look, the kind tabs filled with \p colors.
    void StyleKopf(std::initializer_list<COLORREF> colors);
    /// Lays out the head within \p area; returns the bottom of the tab row.
    int PlaceKopf(const CRect& area, int tabsWidth);
    /// Drops a chosen account that is no finance account any more.
    void DropStaleKonto();
    /// Marks tab \p art of the kind tabs.
    void SelectArt(int art);
    /// The evaluated account's name, or "Alle Konten".
    CString KontoText() const;
    /// "<h1>name   <link>period</link>": the title over the shared period.
    CString ZeitraumTitel() const;
    /// Sets the shared search criteria on account \p konto (with
    /// \p zweitesKonto as the other side, 0 any) within \p zeitraum and has
    /// the main window show the journal's search result.
    void ShowSuchergebnis(int32_t konto, int32_t zweitesKonto, const CZeitraum& zeitraum);

    void OnBruttoNetto();
    void OnTitleLink();
    void OnKontoLink();
    void OnZeitraum();
    void OnStep();

    /// Steps the period the page shows; true when it moved.
    virtual bool StepPeriod(bool forward);
    /// The period menu of the title link at \p at; true when the period changed.
    virtual bool ChoosePeriod(const POINT& at);
    /// The net/gross switch was turned; m_netto holds the new choice.
    virtual void OnNettoChanged() = 0;
    /// The account or the period changed: the page builds what it shows again.
    virtual void Reload() = 0;

    bool m_ust = true;      ///< option 5
    bool m_netto = false;   ///< "SummenNetto", only with VAT

private:
    Kopf m_kopf;
    int32_t& m_konto;
};
