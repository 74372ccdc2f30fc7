#pragma once
// The program's real main window for tests that drive its pages: opened at
// a fixed size so that pictures and layouts do not depend on the screen.
#include <gtest/gtest.h>

#include "platform/App.h"
#include "shell/MainFrame.h"

/// Opens a new main window of 1280 x 800 into \p frame and makes it the
/// main window of \p app. It shows no page yet.
inline void OpenTestMainFrame(CWinApp& app, CMainFrame*& frame)
{
    frame = new CMainFrame;
    app.m_pMainWnd = frame;
    ASSERT_TRUE(frame->CreateFrame("Tarvelio", WS_POPUP));
    frame->SetWindowPos(nullptr, 0, 0, 1280, 800, SWP_NOZORDER | SWP_NOACTIVATE);
    frame->ShowWindow(SW_SHOW);
}

/// Closes \p frame (the window deletes itself) and leaves \p app without a
/// main window, so that closing it ends no message loop of a later test.
inline void CloseTestMainFrame(CWinApp& app, CMainFrame*& frame)
{
    app.m_pMainWnd = nullptr;
    if (frame && frame->GetSafeHwnd())
        frame->DestroyWindow();
    frame = nullptr;
}
