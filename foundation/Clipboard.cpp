/*
 * Hands Windows-1252 text to the system clipboard through Qt.
 */
#include "foundation/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "platform/Cp1252.h"

bool CopyTextToClipboard(const CString& text)
{
    // The cast gives null both without an application object and for a QCoreApplication that has
    // no user interface.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(QString::fromStdString(Cp1252ToUtf8(text.view())));
    return true;
}

bool CopyTextToClipboardZ(const CString& text)
{
    return CopyTextToClipboard(text);
}
