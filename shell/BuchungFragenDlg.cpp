#include "shell/BuchungFragenDlg.h"

#include "banking/OffeneUmsaetze.h"
#include "cashbook/UstIDDlg.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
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
    // Enter keeps the number twice, as the question's default button.
    switch (ShowHtmlQuestion(LoadStringId(4530), LoadStringId(4531), MB_ICONWARNING)) {
    case 1: return kDoppeltVerwenden;
    case 2: return kNachfolgendeErhoehen;
    default: return kAbbrechen;
    }
}

bool CBuchungFragenDlg::AskUstId(int32_t konto, CString& id) { return RunUstIDDlg(m_parent, konto, id); }
