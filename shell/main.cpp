// The program's entry: the Qt application, the one application object, its
// start-up and the event loop.
#include <csignal>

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
