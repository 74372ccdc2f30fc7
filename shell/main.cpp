// The program's entry: the Qt application, the one application object, its
// start-up and the event loop.
#include <csignal>

#include <QApplication>
#include <QStyleFactory>

#include "platform/Cp1252.h"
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

    CString commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += " ";
        commandLine += CString(Utf8ToCp1252(QString::fromLocal8Bit(argv[i]).toStdString()));
    }
    theApp.m_commandLine = commandLine;
    return RunApplication(theApp);
}
