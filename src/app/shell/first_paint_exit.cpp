/*
 * Watches a window for its first paint and then asks the event loop to end with status 0; it is
 * wanted when an argument after the program name or the environment variable asks for it.
 */
#include "app/shell/first_paint_exit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace lumora::app {

bool QuitAfterFirstPaintWanted(const QStringList& arguments) {
    return arguments.mid(1).contains(QStringLiteral("--quit-after-first-paint")) ||
           qEnvironmentVariable("LUMORA_QUIT_AFTER_FIRST_PAINT") == QStringLiteral("1");
}

FirstPaintExit::FirstPaintExit(QWidget* window) : QObject(window) {
    window->installEventFilter(this);
}

bool FirstPaintExit::eventFilter(QObject* watched, QEvent* event) {
    // seen_ makes the exit request only once; later paints pass through untouched.
    if (!seen_ && event->type() == QEvent::Paint) {
        seen_ = true;
        // Queued: the rest of the window paints and reaches the screen first.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lumora::app
