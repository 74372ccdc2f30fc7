#pragma once
// CUniApp: the application base shared by the maker's programs, on the
// layer's application object. Its start-up sets the registry company,
// the interface language and date format with the translation table and
// the images of the framework commands; at idle time it gives the shown
// page and the left bar their command update; at exit it shuts the cloud
// services down and, when the restart command asked for it, starts the
// program again.
#include "platform/App.h"

class CUniApp : public CWinApp
{
public:
    CUniApp();

    /// The base part of the start-up; true.
    BOOL InitInstance() override;
    /// Cloud shut-down, then the restart when asked for; the exit code.
    int ExitInstance() override;
    /// The shown page's and the left bar's command update, then the layer's.
    BOOL OnIdle(LONG lCount) override;
    /// Starts the program's executable again (in the current directory).
    virtual void RestartProgram();
};

/// Runs \p app as the program's entry does: its start-up, then the event
/// loop; when the start-up fails, its main window is destroyed (the window
/// stores its settings) and the exit runs. The exit code.
int RunApplication(CWinApp& app);
