#pragma once
// CAutoComboBox2: choosing an account by number or by name. While the user
// types, the list shows only the entries beginning with the typed text
// (ignoring case) - from the number-first list when the text begins with a
// digit, else from the name-first list - and the text is completed with the
// first of them.
#include "foundation/MyArrays.h"
#include "platform/Controls.h"

class CAutoComboBox2 : public CComboBox
{
public:
    /// Adds an account: "number text" to the number-first and "text number"
    /// to the name-first list (the number padded to the account width); with
    /// number 0 the text alone to both. The shown list is not changed.
    void AddEntry(int32_t konto, const char* text);
    /// Refills the list with the entries beginning with \p typed (all for an
    /// empty text), keeping the edit text; the number of entries.
    int FilterList(const char* typed);

    int32_t m_typedLength = -1;
    int32_t m_editPrepared = 0;
    CMyStringArray m_byNumber;    ///< "0815 Miete"
    CMyStringArray m_byText;      ///< "Miete 0815"

protected:
    BOOL OnEditChange();
    BOOL OnFocusReflect();
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};
