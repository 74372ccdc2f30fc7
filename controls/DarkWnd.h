#pragma once
// CDarkWnd: a dark, half transparent layer over the main window while a
// dialog is open, so that the dialog stands out. The layers form one
// process-wide stack (dialogs open dialogs); only the top one is shown.
// A layer takes no mouse input and has no taskbar entry.
#include "platform/Wnd.h"

class CDarkWnd : public CWnd
{
public:
    /// Lays a new layer over the main window for a dialog of \p owner (null:
    /// the main window) and hides the one below. FALSE when it cannot be made.
    static BOOL Push(CWnd* owner);
    /// Removes the top layer, shows the one below and brings the removed
    /// layer's owner to the front. FALSE when there is none.
    static BOOL Pop();
    /// Removes every layer.
    static void RemoveAll();
    static int GetCount();
    /// The layer at \p i (0 the bottom); null out of range.
    static CDarkWnd* GetAt(int i);

    /// Makes the layer's window; TRUE at once when it has one.
    BOOL Create(CWnd* owner);

protected:
    BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};
