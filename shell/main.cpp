// The program's entry: the Qt application, the one application object, its
// start-up and the event loop.
#include <csignal>
#include <vector>

#include <QApplication>
#include <QStyleFactory>

#include "dialogs/HtmlMessageBox.h"
#include "foundation/FileSystem.h"
#include "shell/Tarvel2App.h"

namespace {
Ctarvel2App theApp;
}  // namespace

int main(int argc, char** argv)
{
    // A peer closing a socket must not end the program: writes then fail
    // with EPIPE and are reported like any other error.
    std::signal(SIGPIPE, SIG_IGN);

    // "/modules" checks an installation and ends before any window: it
    // needs no display, so that an installation can be checked over ssh.
    // Qt draws off screen for it, unless a platform is named.
    std::vector<CString> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    if (HasProgramSwitch(arguments, "/modules", true) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication qtApp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);   // the main window ends the loop itself
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);

    // An argument Windows-1252 cannot hold (a file named with such
    // characters) is left out and named to the user, never opened mangled.
    const std::string unusable = theApp.TakeArguments(argc, argv);
    if (!unusable.empty()) {
        InstallHtmlMessageBox();
        ShowUnusablePathBox(unusable);
    }
    return RunApplication(theApp);
}
