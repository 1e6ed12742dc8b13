#pragma once
// Helpers for tests that drive Qt windows on the offscreen platform.

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace qt_test {

// Delivers posted events and runs what they queue in turn.
inline void Pump() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Runs the event loop until `pred` holds; false after `ms` milliseconds.
template <class Pred>
bool WaitUntil(Pred pred, int ms) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Runs `action` on the next modal dialog of type T once its event loop runs;
// if none appears, closes whatever is modal so no test hangs.
template <class T>
void OnNextModal(std::function<void(T*)> action) {
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, tries, poll] {
        if (auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget())) {
            action(dlg);
            return;
        }
        if (++*tries < 200) {
            QTimer::singleShot(10, *poll);
        } else if (auto* any = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "expected modal dialog did not appear";
            any->reject();
        }
    };
    QTimer::singleShot(0, *poll);
}

}  // namespace qt_test
