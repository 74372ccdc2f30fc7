#pragma once
// CAutoComboBox: a drop-down combo box that completes the typed text with
// the first list entry beginning with it; the completed part is selected, so
// typing on replaces it. Deleting never completes.
#include "foundation/MyArrays.h"
#include "platform/Controls.h"

class CAutoComboBox : public CComboBox
{
public:
    /// The control the ledger-account dialog gives its standard texts.
    static constexpr UINT kControlId = 1014;

    /// Subclasses control 1014 of \p parent and sizes its selection field
    /// for the interface font. False when there is no such control.
    bool Attach(CWnd* parent);
    /// Adds \p word to the list; the new entry's index, or -1 when the word
    /// is empty or was added before (ignoring case).
    int AddWord(const char* word);

    int32_t m_typedLength = -1;   ///< length of the text at the last completion check
    int32_t m_editPrepared = 0;
    CMyStringArray m_buckets[37]; ///< the words added, by first character

protected:
    BOOL OnEditChange();
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};

/// Bucket of a word by its first character: digits 0..9, letters by
/// 90 or 122 minus the character ("Z" and "z" share 0 with "0"), else 36.
int GetAutoComboBucket(const char* word);
/// Completes the text of an editable combo box (shared by both combo kinds):
/// a longer text than \p typedLength is completed with the first entry equal
/// to it or (with \p exactFirst clear: only) beginning with it.
void CompleteComboText(CComboBox& combo, int32_t& typedLength, bool exactFirst);
/// Automatic horizontal scrolling and a limit of 2000 characters.
void PrepareComboEdit(CComboBox& combo);
