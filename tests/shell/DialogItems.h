#pragma once
// What the shell's tests read of a dialog's controls and do with them as a
// user: text, check state, typing into a field, clicking a check box.
#include <gtest/gtest.h>

#include "PostedMessages.h"
#include "ShellFixture.h"

#include "platform/Dialog.h"
#include "platform/TestDriver.h"
#include "platform/Wnd.h"

/// The text of control \p id.
inline CString Text(CDialog& d, int id) { return d.GetDlgItem(id)->GetWindowTextString(); }

/// The check state of check box or radio button \p id.
inline int Checked(CDialog& d, int id) { return int(d.GetDlgItem(id)->SendMessage(BM_GETCHECK)); }

/// Types \p text (UTF-8) into the edit \p id, replacing what it held.
inline void TypeInto(CDialog& d, int id, const char* text)
{
    CWnd* edit = d.GetDlgItem(id);
    d.GotoDlgCtrl(edit);
    edit->SendMessage(EM_SETSEL, 0, -1);
    TestDriver::PressKey(VK_DELETE);
    TestDriver::TypeText(edit, Cp(text));
}

/// Clicks a check box or radio button that changes its state, and waits
/// until it did and what the click posted was handled.
inline void ClickBox(CDialog& d, int id)
{
    const int before = Checked(d, id);
    TestDriver::Click(d.GetDlgItem(id));
    EXPECT_TRUE(TestDriver::WaitUntil([&d, id, before] { return Checked(d, id) != before; })) << id;
    EXPECT_TRUE(WaitForPostedMessages());
}
