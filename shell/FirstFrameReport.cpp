#include "shell/FirstFrameReport.h"

#include <link.h>

#include <cstdio>
#include <functional>
#include <utility>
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

/// Waits for a paint of any widget of the window, then runs its function
/// once the whole paint pass (every child of the window) is done.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget* window, std::function<void()> then)
        : QObject(window), m_window(window), m_then(std::move(then))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_seen || event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != m_window)
            return false;
        m_seen = true;
        qApp->removeEventFilter(this);
        // The pass that paints this widget paints the rest of the window
        // before the event loop runs the timer.
        QTimer::singleShot(0, this, [this] {
            const std::function<void()> then = std::move(m_then);
            deleteLater();
            then();
        });
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_then;
    bool m_seen = false;
};

}  // namespace

void AfterFirstFrame(CWnd* frame, std::function<void()> then)
{
    QWidget* window = frame ? frame->GetWidget() : nullptr;
    if (window)
        qApp->installEventFilter(new FirstFrameWatch(window, std::move(then)));
}

void ReportFirstFrame(CWnd* frame)
{
    AfterFirstFrame(frame, [] {
        std::printf("first frame, %d libraries\n", LoadedLibraries());
        std::fflush(stdout);
        PostQuitMessage(0);
    });
    // What the start-up has painted already is painted once more: the frame
    // reported is the one with the opened file's page.
    if (QWidget* window = frame ? frame->GetWidget() : nullptr)
        window->update();
}
