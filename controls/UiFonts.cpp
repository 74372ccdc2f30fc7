/*
 * Makes fonts by point size or from a LOGFONT and applies the character set for Polish in both
 * cases. The normal and bold makers share CreatePoint, and the two query functions build a
 * temporary font the same way, so their figures fit the fonts made for the screen.
 */
#include "controls/UiFonts.h"

#include "foundation/Translate.h"
#include "platform/Dc.h"

#include <cstring>

namespace {

const char* FaceOrUi(const char* face) { return face && *face ? face : GetUiFontName().GetString(); }

BOOL CreatePoint(CFont& font, int size, const char* face, CDC* dc, LONG weight)
{
    LOGFONT lf;
    lf.lfHeight = size;
    lf.lfWeight = weight;
    std::strncpy(lf.lfFaceName, FaceOrUi(face), LF_FACESIZE - 1);
    CFont point;
    if (!point.CreatePointFontIndirect(&lf, dc))
        return FALSE;
    LOGFONT made;
    // Reading the font back gives the height already converted from tenths of a point, for example
    // 90 to -12 at 96 dpi, so only the character set is left to change.
    point.GetLogFont(&made);
    if (IsUiPolish())
        made.lfCharSet = EASTEUROPE_CHARSET;
    // The caller's old font is released only now, so a failure above leaves it intact.
    font.DeleteObject();
    return font.CreateFontIndirect(&made);
}

}  // namespace

bool IsUiPolish() { return GetSprachIndex() == 6; }

const CString& GetUiFontName()
{
    static const CString name = [] {
        CFont probe;
        return CString(probe.CreatePointFont(80, "Segoe UI") ? "Segoe UI" : "MS Shell Dlg");
    }();
    return name;
}

BOOL CreateUiPointFont(CFont& font, int size, const char* face, CDC* dc)
{
    return CreatePoint(font, size, face, dc, FW_NORMAL);
}

BOOL CreateUiBoldPointFont(CFont& font, int size, const char* face, CDC* dc)
{
    return CreatePoint(font, size, face, dc, FW_BOLD);
}

BOOL CreateUiFontIndirect(CFont& font, const LOGFONT& lf)
{
    LOGFONT copy = lf;
    if (IsUiPolish())
        copy.lfCharSet = EASTEUROPE_CHARSET;
    font.DeleteObject();
    return font.CreateFontIndirect(&copy);
}

void GetUiTextMetrics(TEXTMETRIC* out, int size, const char* face)
{
    if (!out)
        return;
    CFont font;
    CreateUiPointFont(font, size, face);
    // Declared after the font, the DC is destroyed first and no longer holds the font when that is
    // deleted.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&font);
    dc.GetTextMetrics(out);
}

void GetUiLogFont(LOGFONT* out, int size)
{
    if (!out)
        return;
    CFont font;
    CreateUiPointFont(font, size);
    font.GetLogFont(out);
}
