#include "dialogs/StaticBitmap.h"

#include "controls/BitmapX.h"
#include "foundation/UiUtil.h"
#include "platform/Wnd.h"

bool ShowStaticBitmap(CWnd* dialog, int ctrlId, UINT bitmapId, COLORREF background)
{
    CWnd* control = dialog ? dialog->GetDlgItem(ctrlId) : nullptr;
    CNewBitmapX bitmap;
    if (!control || !bitmap.LoadBitmap(bitmapId))
        return false;
    const CSize size = bitmap.GetSize();
    int width = size.cx, height = size.cy;
    DpiScaleSize(width, height);
    if (width > size.cx)
        bitmap.Scale(kTransparentColor, width, height);
    bitmap.ReplaceColor(kTransparentColor, background);
    // The static keeps the picture it is given; the one it held goes with it.
    control->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap.GetSafeHandle()));
    return true;
}
