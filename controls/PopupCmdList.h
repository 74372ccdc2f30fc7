#pragma once
// CPopupCmdList: entries (text, value, symbol) built in code and shown as an
// owner-drawn popup: as a choice that returns the chosen entry's value, or
// as commands that reach an owner window.
#include <cstdint>

#include "foundation/MyArrays.h"

class CWnd;

class CPopupCmdList
{
public:
    /// Value of a separator entry.
    static constexpr DWORD kSeparator = 0xFFFFFE;

    /// Each returns the new entry's index. \p image is a symbol index (-1: none).
    /// \p text is shown as it is, an '&' too (a name, a date, a number).
    int AddItem(const char* text, int image, DWORD value);
    /// The text is string \p stringId, translated.
    int AddItemById(UINT stringId, int image, DWORD value);
    /// The entry shows a swatch of \p color (colours shared between entries).
    int AddItemWithKey(UINT stringId, COLORREF color, DWORD value);
    /// The command's text (the second line of its two-line string), its symbol.
    int AddCommand(UINT command);
    /// The text of a dialog's control, the control id as value.
    int AddDlgItemText(UINT controlId, CWnd* dialog);
    int AddSeparator();
    int GetCount() const { return m_texts.GetSize(); }

    /// Shows the entries as a choice at the screen point (x, y); the entry
    /// whose value is \p value is bold. True when one was chosen: \p value
    /// then holds its value; otherwise \p value stays. \p bitmapId 0 keeps the
    /// themed symbols, 0xFFFF shows none, any other id its strip.
    bool ChooseItem(int32_t& value, CWnd* owner, UINT flags, UINT bitmapId, int x, int y);
    /// Shows the entries as commands: a chosen one reaches \p owner as WM_COMMAND. True.
    bool TrackCommands(CWnd* owner, UINT bitmapId, int x, int y);

    CMyStringArray m_texts;
    CMyDWordArray m_values;
    CUIntArray m_images;            ///< symbol + 1 (0: none); with swatches the swatch + 1
    int32_t m_chosen = -1;          ///< a value slot callers may pass to ChooseItem
    CMyDWordArray m_swatchColors;

private:
    int Add(const CString& text, UINT imagePlusOne, DWORD value);
};
