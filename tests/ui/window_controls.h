#pragma once

#include <QObject>
#include <QString>

// The window's control or menu item of that object name; a test cannot go on without it.
template <class T> T *FindControl(const QObject *window, const QString &name)
{
    auto *found = window->findChild<T *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}
