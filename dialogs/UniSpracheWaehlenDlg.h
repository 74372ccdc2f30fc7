#pragma once
// CUniSpracheWaehlenDlg: the interface language and the date format of this
// workstation. Offers the languages the translation table offers (German
// always) and the six date formats, each shown with today's date.
// ChooseLanguage runs it and applies the choice.
#include "dialogs/NewDialog.h"
#include "foundation/Translate.h"

class CUniSpracheWaehlenDlg : public CNewDialog
{
public:
    explicit CUniSpracheWaehlenDlg(CWnd* parent);

    /// The date-format entry \p format with today's date: "05.03.2026 (dd.mm.yyyy)".
    static CString DateFormatEntry(int format);

    BOOL m_offered[kSprachCount];   ///< all TRUE at first; German is always offered
    int m_language = 0;             ///< 0..6
    int m_dateFormat = 0;           ///< 0..5

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

/// Runs the dialog over \p parent with the offered languages and the
/// current values; on OK applies and stores the choice (ApplyChosenLanguage
/// with \p languageFile) and returns true. Cancel changes nothing.
bool ChooseLanguage(const char* languageFile, CWnd* parent);
