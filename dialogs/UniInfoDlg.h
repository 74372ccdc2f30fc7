#pragma once
// CUniInfoDlg: the about box. The product's title and version, the year
// and the rights holder, the maker's homepage as a link that opens it, a
// note on updates, the product logo and a picture above the link.
#include "dialogs/NewDialog.h"
#include "platform/ImageList.h"

class CUniInfoDlg : public CNewDialog
{
public:
    explicit CUniInfoDlg(CWnd* parent);

    /// The heading's mark-up for the year \p year.
    static CString HeadingText(int year);
    /// The homepage in the interface language.
    static CString HomepageUrl();

    /// The area colour, and the picture with its bottom on the link's top.
    void DrawBackground(CDC* dc, const RECT& clip) override;

    CImageList m_picture;   ///< one image, made on first paint

protected:
    BOOL OnInitDialog() override;
    void OnLink();
    DECLARE_MESSAGE_MAP()

private:
    void MakePicture();
};
