#include "foundation/CommandEvent.h"

#include <QCoreApplication>
#include <QMetaObject>

QEvent::Type CCommandEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool PostCommandEvent(const QPointer<QObject>& target, UINT commandId, LPARAM lParam)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || target.isNull())
        return false;
    // The application object lives on the user-interface thread; the target
    // is looked at only there.
    return QMetaObject::invokeMethod(app, [target, commandId, lParam] {
        if (QObject* t = target.data())
            QCoreApplication::postEvent(t, new CCommandEvent(commandId, lParam));
    }, Qt::QueuedConnection);
}
