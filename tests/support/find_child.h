#pragma once
// A window's part found through the object tree, by type and, where the type is not enough, by
// object name: the way tests and tools reach the widgets of a window that hands none out.
// Raises std::logic_error (naming what was sought) when there is no such child.
#include <QObject>
#include <QString>
#include <stdexcept>

namespace lumora::support {

template <class T> T& Child(const QObject& parent, const QString& name = QString()) {
    T* child = parent.findChild<T*>(name);
    if (!child)
        throw std::logic_error(QStringLiteral("%1 has no child %2 named \"%3\"")
                                   .arg(parent.objectName(),
                                        QString::fromLatin1(T::staticMetaObject.className()), name)
                                   .toStdString());
    return *child;
}

} // namespace lumora::support
