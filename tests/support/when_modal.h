#pragma once
// Runs an action on the next modal window once it is up: the way a test answers a dialog that
// the code under test shows with exec().
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace lumora::support {

inline void WhenModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(w);
        }
    });
    timer->start();
}

} // namespace lumora::support
