#include "shell/FirstFrameReport.h"

#include <link.h>

#include <cstdio>
#include <string_view>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "platform/App.h"
#include "platform/Wnd.h"

namespace {

/// Shared objects in the process (the program itself and the loader's
/// virtual one left out).
int LoadedLibraries()
{
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && info->dlpi_name[0] != '\0' && !std::string_view(info->dlpi_name).starts_with("linux-vdso"))
                ++*static_cast<int*>(data);
            return 0;
        },
        &count);
    return count;
}

/// Waits for a paint of any widget of the window, then reports once the
/// whole paint pass (every child of the window) is done.
class FirstFrameWatch : public QObject {
public:
    explicit FirstFrameWatch(QWidget* window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_seen || event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != m_window)
            return false;
        m_seen = true;
        // The pass that paints this widget paints the rest of the window
        // before the event loop runs the timer.
        QTimer::singleShot(0, this, [] {
            std::printf("first frame, %d libraries\n", LoadedLibraries());
            std::fflush(stdout);
            PostQuitMessage(0);
        });
        return false;
    }

private:
    QWidget* m_window;
    bool m_seen = false;
};

}  // namespace

void ReportFirstFrame(CWnd* frame)
{
    QWidget* window = frame ? frame->GetWidget() : nullptr;
    if (!window)
        return;
    qApp->installEventFilter(new FirstFrameWatch(window));
    // What the start-up has painted already is painted once more: the frame
    // reported is the one with the opened file's page.
    window->update();
}
