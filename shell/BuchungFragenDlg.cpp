/*
 * Answers the entry checks' questions by opening the matching dialog over m_parent and passing its
 * result back. Creating an account goes through one editor function for the whole program, which
 * has to be installed beforehand.
 */
#include "shell/BuchungFragenDlg.h"

#include "banking/OffeneUmsaetze.h"
#include "cashbook/BelegDoppeltDlg.h"
#include "cashbook/UstIDDlg.h"
#include "shell/FestschreibenDlg.h"

namespace {

KontoEditor& Editor()
{
    static KontoEditor editor;
    return editor;
}

}  // namespace

void SetKontoEditor(KontoEditor editor) { Editor() = std::move(editor); }

bool CBuchungFragenDlg::EditKonto(CKonto& konto)
{
    const KontoEditor& editor = Editor();
    // Calling an empty std::function would throw, so a missing editor counts as a refusal.
    return editor && editor(konto, m_parent);
}

bool CBuchungFragenDlg::AskFestschreiben(const CDatum& bis)
{
    CFestschreibenDlg dlg(m_parent);
    dlg.m_datum = bis;
    return dlg.DoModal() == IDOK;
}

bool CBuchungFragenDlg::HasNoOpenUmsaetzeUntil(const CDatum& datum) { return ::HasNoOpenUmsaetzeUntil(datum); }

int CBuchungFragenDlg::AskBelegDoppelt(int32_t)
{
    // Its own dialog over the entry: Enter keeps the number twice.
    return RunBelegDoppeltDlg(m_parent);
}

bool CBuchungFragenDlg::AskUstId(int32_t konto, CString& id) { return RunUstIDDlg(m_parent, konto, id); }
