/*
 * Defines the vocabulary shared by the window layer and its callers: opaque handle types, message
 * and notification numbers, flag sets, and the records that messages point to. A message travels
 * as a number with a WPARAM and an LPARAM; the macros here pack two 16-bit halves into one of
 * them, and the structs are passed by address in lParam. Several groups reuse the same small
 * numbers, so a value has meaning only together with the message, control type or parameter it
 * belongs to.
 */
#pragma once
// Handles, message numbers, flags and records of the window layer. The
// numbers are those the program's resources and messages have always used,
// so ids and styles read from the resource scripts keep their meaning.
#include "platform/Geometry.h"
#include "platform/WinTypes.h"

#include <cstddef>

// ---- handles -------------------------------------------------------------
struct HWND__;
using HWND = HWND__*;            ///< a window; stays unique for the process run
// A forward declaration is enough, since an HDC is just a pointer to the CDC itself; this is why a
// WPARAM holding an HDC can be cast straight back to CDC*.
class CDC;
using HDC = CDC*;                ///< a device context is its CDC object
// Five GDI handle names share this one pointer type, so the compiler accepts a pen where a brush
// is expected; the caller must keep the kinds apart.
struct GdiData;
using HGDIOBJ = GdiData*;        ///< pen, brush, font, bitmap or region data
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HRGN = HGDIOBJ;
// The handle is not an address of anything: LoadCursor returns the cursor's id cast to this type,
// so it must not be dereferenced.
struct HCURSOR__;
using HCURSOR = HCURSOR__*;      ///< encodes a cursor id (IDC_*)
using HICON = HCURSOR;
// A distinct pointer type for menus. Window creation also carries a child control's id in an HMENU
// argument, cast from the number.
struct HMENU__;
using HMENU = HMENU__*;
// HACCEL points to a constant table, so code holding the handle cannot alter the entries through
// it.
struct AccelTable;
using HACCEL = const AccelTable*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using ULONG_PTR = uintptr_t;
using LPVOID = void*;

// Stores a 16-bit id in a pointer. The WORD cast drops higher bits, so ids above 65535 do not
// survive; 32513 becomes the pointer value 0x7F01.
#define MAKEINTRESOURCE(id) (reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(static_cast<WORD>(id))))
// Tells an id from a real string by checking that nothing is set above the low 16 bits. A null
// pointer also passes, as id 0.
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
// The WORD casts keep the low 16 bits of each half, so negative coordinates pack correctly: (-5,
// 20) becomes 0x0014FFFB.
constexpr LPARAM MAKELPARAM(int lo, int hi) { return LPARAM(MAKELONG(WORD(lo), WORD(hi))); }
// Packs like MAKELPARAM; WM_COMMAND and the scroll messages use it for an id or code in the low
// half and a code or position in the high half.
constexpr WPARAM MAKEWPARAM(int lo, int hi) { return WPARAM(MAKELONG(WORD(lo), WORD(hi))); }
// The int16_t cast restores the sign that LOWORD would lose: from 0x0014FFFB it gives -5, where
// LOWORD gives 65531. Mouse positions left of the origin depend on it.
constexpr int GET_X_LPARAM(LPARAM l) { return int16_t(l & 0xFFFF); }
// Same sign handling for the upper half; 0x0014FFFB gives 20.
constexpr int GET_Y_LPARAM(LPARAM l) { return int16_t((l >> 16) & 0xFFFF); }

// ---- styles, ids, keys (shared with the resource compiler) ---------------
#define TV_STYLE(n, v) inline constexpr DWORD n = DWORD(v);
// The names list is expanded through these macros: each entry turns into one typed constant, int
// for ids and keys, DWORD for styles. The macros are undefined after the include so they cannot
// leak into other code.
#define TV_ID(n, v) inline constexpr int n = (v);
#define TV_KEY(n, v) inline constexpr int n = (v);
#include "platform/WinNames.inc"
#undef TV_STYLE
#undef TV_ID
#undef TV_KEY

// ---- messages -------------------------------------------------------------
enum : UINT {
    WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
    WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A, WM_SETREDRAW = 0x000B, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D,
    WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014, WM_SYSCOLORCHANGE = 0x0015, WM_SHOWWINDOW = 0x0018,
    WM_CTLCOLOR = 0x0019,  // pseudo message of the WM_CTLCOLOR* family for ON_WM_CTLCOLOR
    WM_SETTINGCHANGE = 0x001A, WM_ACTIVATEAPP = 0x001C, WM_TIMECHANGE = 0x001E,
    WM_CANCELMODE = 0x001F, WM_SETCURSOR = 0x0020, WM_GETMINMAXINFO = 0x0024,
    WM_NEXTDLGCTL = 0x0028, WM_DRAWITEM = 0x002B, WM_MEASUREITEM = 0x002C,
    WM_DELETEITEM = 0x002D, WM_SETFONT = 0x0030, WM_GETFONT = 0x0031, WM_SETHOTKEY = 0x0032,
    WM_GETHOTKEY = 0x0033, WM_WINDOWPOSCHANGED = 0x0047, WM_NOTIFY = 0x004E,
    WM_CONTEXTMENU = 0x007B, WM_STYLECHANGED = 0x007D, WM_NCDESTROY = 0x0082,
    WM_NCCALCSIZE = 0x0083, WM_NCHITTEST = 0x0084, WM_NCPAINT = 0x0085, WM_GETDLGCODE = 0x0087,
    WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
    WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115, WM_INITMENUPOPUP = 0x0117, WM_MENUSELECT = 0x011F,
    WM_ENTERIDLE = 0x0121,
    // These seven stay consecutive and in the order of the CTLCOLOR_* kinds, because
    // CWnd::OnWndMsg gets the kind by subtracting WM_CTLCOLORMSGBOX: 0x0138 - 0x0132 = 6,
    // CTLCOLOR_STATIC.
    WM_CTLCOLORMSGBOX = 0x0132, WM_CTLCOLOREDIT = 0x0133, WM_CTLCOLORLISTBOX = 0x0134,
    WM_CTLCOLORBTN = 0x0135, WM_CTLCOLORDLG = 0x0136, WM_CTLCOLORSCROLLBAR = 0x0137,
    WM_CTLCOLORSTATIC = 0x0138,
    WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209, WM_MOUSEWHEEL = 0x020A,
    WM_PARENTNOTIFY = 0x0210, WM_CAPTURECHANGED = 0x0215, WM_MOUSEHOVER = 0x02A1,
    WM_MOUSELEAVE = 0x02A3,
    WM_CUT = 0x0300, WM_COPY = 0x0301, WM_PASTE = 0x0302, WM_CLEAR = 0x0303, WM_UNDO = 0x0304,
    WM_PRINTCLIENT = 0x0318,
    // Program messages numbered from WM_APP must stay below WM_APP + 0x3C00, where WM_REFLECT_BASE
    // begins, or they would share numbers with reflected messages.
    WM_USER = 0x0400, WM_APP = 0x8000,
    /// Offset of a message that a parent hands back to the control that sent it
    /// (notifications, WM_DRAWITEM, WM_CTLCOLOR*): the control's map sees msg + WM_REFLECT_BASE.
    WM_REFLECT_BASE = 0xBC00,
};

// WM_CTLCOLOR kinds (third argument of OnCtlColor)
enum : UINT { CTLCOLOR_MSGBOX = 0, CTLCOLOR_EDIT = 1, CTLCOLOR_LISTBOX = 2, CTLCOLOR_BTN = 3,
              CTLCOLOR_DLG = 4, CTLCOLOR_SCROLLBAR = 5, CTLCOLOR_STATIC = 6 };

// WM_SIZE kinds, WM_ACTIVATE states, WM_SETCURSOR hit codes
enum : UINT { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
enum : UINT { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
enum : int { HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1 };

// notification codes in WM_COMMAND (high word of wParam)
enum : UINT {
    // Codes overlap between control types: 1 is BN_PAINT, CBN_SELCHANGE, LBN_SELCHANGE and
    // STN_DBLCLK. A handler therefore has to be chosen by control id as well as by code.
    BN_CLICKED = 0, BN_PAINT = 1, BN_DBLCLK = 5, BN_DOUBLECLICKED = 5, BN_SETFOCUS = 6, BN_KILLFOCUS = 7,
    EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400,
    EN_MAXTEXT = 0x0501,
    CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5,
    CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8, CBN_SELENDOK = 9, CBN_SELENDCANCEL = 10,
    LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SELCANCEL = 3, LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5,
    STN_CLICKED = 0, STN_DBLCLK = 1, STN_ENABLE = 2, STN_DISABLE = 3,
};
// WM_NOTIFY codes (negative values kept as in the message records)
enum : UINT {
    // The cast wraps the negative number into an unsigned one, UINT(-2) being 0xFFFFFFFE, so that
    // it compares equal to the UINT code field of NMHDR.
    NM_CLICK = UINT(-2), NM_DBLCLK = UINT(-3), NM_RETURN = UINT(-4), NM_RCLICK = UINT(-5),
    NM_RDBLCLK = UINT(-6), NM_SETFOCUS = UINT(-7), NM_KILLFOCUS = UINT(-8), NM_CUSTOMDRAW = UINT(-12),
    LVN_ITEMCHANGED = UINT(-101), LVN_COLUMNCLICK = UINT(-108), LVN_GETDISPINFO = UINT(-150),
    LVN_ODFINDITEM = UINT(-152), HDN_BEGINTRACK = UINT(-306), HDN_ENDTRACK = UINT(-307),
    HDN_TRACK = UINT(-308), TBN_DROPDOWN = UINT(-710),
};

// control messages
enum : UINT {
    BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3,
    BM_SETSTYLE = 0x00F4, BM_CLICK = 0x00F5, BM_GETIMAGE = 0x00F6, BM_SETIMAGE = 0x00F7,
    EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_GETRECT = 0x00B2, EM_SETRECT = 0x00B3,
    EM_SCROLLCARET = 0x00B7, EM_GETMODIFY = 0x00B8, EM_SETMODIFY = 0x00B9, EM_GETLINECOUNT = 0x00BA,
    // EM_LIMITTEXT and EM_SETLIMITTEXT are two names for one number, so a switch may hold a case
    // for only one of them.
    EM_REPLACESEL = 0x00C2, EM_LIMITTEXT = 0x00C5, EM_SETLIMITTEXT = 0x00C5, EM_SETREADONLY = 0x00CF,
    STM_SETIMAGE = 0x0172, STM_GETIMAGE = 0x0173,
    LB_ADDSTRING = 0x0180, LB_INSERTSTRING = 0x0181, LB_DELETESTRING = 0x0182,
    LB_RESETCONTENT = 0x0184, LB_SETSEL = 0x0185, LB_SETCURSEL = 0x0186, LB_GETSEL = 0x0187,
    LB_GETCURSEL = 0x0188, LB_GETTEXT = 0x0189, LB_GETTEXTLEN = 0x018A, LB_GETCOUNT = 0x018B,
    LB_SELECTSTRING = 0x018C, LB_GETTOPINDEX = 0x018E, LB_FINDSTRING = 0x018F,
    LB_GETSELCOUNT = 0x0190, LB_SETTOPINDEX = 0x0197, LB_GETITEMRECT = 0x0198,
    LB_GETITEMDATA = 0x0199, LB_SETITEMDATA = 0x019A, LB_SETITEMHEIGHT = 0x01A0,
    LB_GETITEMHEIGHT = 0x01A1, LB_FINDSTRINGEXACT = 0x01A2,
    CB_LIMITTEXT = 0x0141, CB_SETEDITSEL = 0x0142, CB_ADDSTRING = 0x0143, CB_DELETESTRING = 0x0144,
    CB_GETCOUNT = 0x0146, CB_GETCURSEL = 0x0147, CB_GETLBTEXT = 0x0148, CB_GETLBTEXTLEN = 0x0149,
    CB_INSERTSTRING = 0x014A, CB_RESETCONTENT = 0x014B, CB_FINDSTRING = 0x014C,
    CB_SELECTSTRING = 0x014D, CB_SETCURSEL = 0x014E, CB_SHOWDROPDOWN = 0x014F,
    CB_GETITEMDATA = 0x0150, CB_SETITEMDATA = 0x0151, CB_SETITEMHEIGHT = 0x0153,
    CB_GETITEMHEIGHT = 0x0154, CB_GETDROPPEDSTATE = 0x0157, CB_FINDSTRINGEXACT = 0x0158,
    CB_SETDROPPEDWIDTH = 0x0160,
    // Numbers from WM_USER up are private to a window class; the same value sent to another kind
    // of control means something else.
    PBM_SETRANGE = WM_USER + 1, PBM_SETPOS = WM_USER + 2, PBM_DELTAPOS = WM_USER + 3,
    PBM_SETSTEP = WM_USER + 4, PBM_STEPIT = WM_USER + 5, PBM_SETRANGE32 = WM_USER + 6,
    PBM_GETPOS = WM_USER + 8, PBM_SETBARCOLOR = WM_USER + 9, PBM_SETMARQUEE = WM_USER + 10,
    PBM_SETBKCOLOR = 0x2001,
};
// Returned where an index is expected, so test for it before using the result as an index or a
// count.
inline constexpr int LB_ERR = -1;
inline constexpr int CB_ERR = -1;
// The first three are exclusive check values, while BST_PUSHED and BST_FOCUS are separate bits
// that can be combined with them.
enum : UINT { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2, BST_PUSHED = 4, BST_FOCUS = 8 };
enum : UINT { IMAGE_BITMAP = 0, IMAGE_ICON = 1, IMAGE_CURSOR = 2 };

// owner drawing
enum : UINT { ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4, ODT_STATIC = 5,
              ODT_HEADER = 100, ODT_TAB = 101, ODT_LISTVIEW = 102 };
enum : UINT { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4 };
// Separate bits: an item that is selected and has the focus carries 0x11, so test with & and not
// with ==.
enum : UINT { ODS_SELECTED = 0x1, ODS_GRAYED = 0x2, ODS_DISABLED = 0x4, ODS_CHECKED = 0x8,
              ODS_FOCUS = 0x10, ODS_DEFAULT = 0x20, ODS_HOTLIGHT = 0x40, ODS_INACTIVE = 0x80,
              ODS_NOACCEL = 0x100, ODS_NOFOCUSRECT = 0x200, ODS_COMBOBOXEDIT = 0x1000 };

// window management
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
             SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6,
             SW_SHOWMINNOACTIVE = 7, SW_SHOWNA = 8, SW_RESTORE = 9, SW_SHOWDEFAULT = 10 };
// The SWP_NO* bits switch a part off, so a zero flags value asks for move, resize and restacking
// together.
enum : UINT { SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOREDRAW = 0x8,
              SWP_NOACTIVATE = 0x10, SWP_FRAMECHANGED = 0x20, SWP_SHOWWINDOW = 0x40,
              SWP_HIDEWINDOW = 0x80, SWP_NOCOPYBITS = 0x100, SWP_NOOWNERZORDER = 0x200 };
// Null doubles as "put on top" in the insert-after argument; a caller with no stacking wish must
// pass SWP_NOZORDER.
#define HWND_TOP (reinterpret_cast<HWND>(0))
// This and the next two are marker values and not windows; they have meaning only as the
// insert-after argument of SetWindowPos.
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))
enum : UINT { RDW_INVALIDATE = 0x1, RDW_INTERNALPAINT = 0x2, RDW_ERASE = 0x4, RDW_VALIDATE = 0x8,
              RDW_NOINTERNALPAINT = 0x10, RDW_NOERASE = 0x20, RDW_NOCHILDREN = 0x40,
              RDW_ALLCHILDREN = 0x80, RDW_UPDATENOW = 0x100, RDW_ERASENOW = 0x200,
              RDW_FRAME = 0x400, RDW_NOFRAME = 0x800 };
enum : UINT { GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4,
              GW_CHILD = 5 };
// Negative indexes that select a field of the window in GetWindowLong and SetWindowLong.
enum : int { GWL_STYLE = -16, GWL_EXSTYLE = -20, GWL_ID = -12 };

// mouse and keys
enum : UINT { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10 };
// One notch of a standard wheel; finer devices may report smaller steps, which have to be added
// up.
inline constexpr int WHEEL_DELTA = 120;
/// Bit 24 of a key message's lParam: the key is an extended one (keypad Enter, arrows).
inline constexpr LPARAM KF_EXTENDED_BIT = LPARAM(1) << 24;
enum : UINT { DLGC_WANTARROWS = 0x1, DLGC_WANTTAB = 0x2, DLGC_WANTALLKEYS = 0x4,
              // DLGC_WANTALLKEYS and DLGC_WANTMESSAGE are the same bit.
              DLGC_WANTMESSAGE = 0x4, DLGC_HASSETSEL = 0x8, DLGC_DEFPUSHBUTTON = 0x10,
              DLGC_UNDEFPUSHBUTTON = 0x20, DLGC_RADIOBUTTON = 0x40, DLGC_WANTCHARS = 0x80,
              DLGC_STATIC = 0x100, DLGC_BUTTON = 0x2000 };

// cursors (LoadCursor with a null instance)
#define IDC_ARROW MAKEINTRESOURCE(32512)
// The id doubles as the cursor handle, so the numbers must stay in step with the switch in
// CursorShape.
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)

// message boxes
enum : UINT { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
              // The button set is one value in the low four bits, not a combination of flags: mask
              // with MB_TYPEMASK and compare. The icon works the same way under MB_ICONMASK, where
              // 0x30 is its own icon and not 0x10 with 0x20.
              MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_TYPEMASK = 0xF,
              MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
              MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40,
              MB_ICONINFORMATION = 0x40, MB_ICONMASK = 0xF0,
              MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
              MB_SETFOREGROUND = 0x10000, MB_TOPMOST = 0x40000 };

// accelerators
enum : BYTE { FVIRTKEY = 0x1, FNOINVERT = 0x2, FSHIFT = 0x4, FCONTROL = 0x8, FALT = 0x10 };

// menus (data for the popup menus of a later layer)
enum : UINT { MF_STRING = 0x0, MF_ENABLED = 0x0, MF_UNCHECKED = 0x0, MF_BYCOMMAND = 0x0,
              // MF_STRING, MF_ENABLED, MF_UNCHECKED and MF_BYCOMMAND are 0 and cannot be tested
              // with &; they hold when the opposing bit is clear.
              MF_GRAYED = 0x1, MF_DISABLED = 0x2, MF_CHECKED = 0x8, MF_POPUP = 0x10,
              MF_MENUBARBREAK = 0x20, MF_MENUBREAK = 0x40, MF_OWNERDRAW = 0x100,
              MF_BYPOSITION = 0x400, MF_SEPARATOR = 0x800, MF_DEFAULT = 0x1000,
              MF_RIGHTJUSTIFY = 0x4000, MF_HELP = 0x4000 };
enum : UINT { TPM_LEFTALIGN = 0x0, TPM_CENTERALIGN = 0x4, TPM_RIGHTALIGN = 0x8, TPM_TOPALIGN = 0x0,
              TPM_VCENTERALIGN = 0x10, TPM_BOTTOMALIGN = 0x20, TPM_LEFTBUTTON = 0x0,
              TPM_RIGHTBUTTON = 0x2, TPM_NONOTIFY = 0x80, TPM_RETURNCMD = 0x100 };

// ---- records carried by messages -------------------------------------------
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};
using LPMSG = MSG*;

// Common head of the notification records. WM_NOTIFY passes its address in lParam, and the
// receiver reads code before it knows the full type.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
using LPNMHDR = NMHDR*;

/// TBN_DROPDOWN of a command bar: the command whose drop-down is asked for.
struct NMTOOLBAR {
    // Must stay the first member, since the record is reached through an NMHDR pointer.
    NMHDR hdr;
    int iItem = 0;
    RECT rcButton;
};
using LPNMTOOLBAR = NMTOOLBAR*;

struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    // For ODT_MENU this holds the menu's handle cast to HWND, which CWnd::OnDrawItem casts back;
    // for other types it is the control.
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    ULONG_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// Holds no window handle, so CWnd::OnMeasureItem finds the control through its id. The receiver
// fills in the item's size.
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    ULONG_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// Creation arguments in one record, so PreCreateWindow can change them before the window exists.
// WM_CREATE passes the address of a local copy, valid only while that message is handled.
struct CREATESTRUCT {
    LPVOID lpCreateParams = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    // Height comes before width and y before x, so set these by name and not by position.
    int cy = 0, cx = 0, y = 0, x = 0;
    LONG style = 0;
    LPCSTR lpszName = nullptr;
    LPCSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// One shortcut: fVirt combines the F* bits above, for example FVIRTKEY | FCONTROL = 0x9 for a
// virtual key pressed with Ctrl, and cmd is the command id.
struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};
