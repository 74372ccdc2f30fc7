#pragma once
// The program's answers to the questions of the booking entry: the month
// closing question, the message boxes of the string table, the duplicate
// receipt question and the partner's VAT id, each shown over the entry
// dialog.
#include <functional>

#include "cashbook/BuchungFragen.h"

class CWnd;

/// The account dialog that creates an account typed into the entry.
using KontoEditor = std::function<bool(CKonto& konto, CWnd* parent)>;
/// Installs the account dialog (CKonto::Edit) for the entry's questions;
/// without one, an account typed into the entry is not created.
void SetKontoEditor(KontoEditor editor);

class CBuchungFragenDlg : public CBuchungFragen {
public:
    explicit CBuchungFragenDlg(CWnd* parent) : m_parent(parent) {}
    /// The window the questions are shown over (the entry dialog).
    void SetParent(CWnd* parent) { m_parent = parent; }

    bool EditKonto(CKonto& konto) override;
    bool AskFestschreiben(const CDatum& bis) override;
    bool HasNoOpenUmsaetzeUntil(const CDatum& datum) override;
    int AskBelegDoppelt(int32_t beleg) override;
    bool AskUstId(int32_t konto, CString& id) override;

private:
    CWnd* m_parent;
};
