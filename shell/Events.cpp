/*
 * Keeps a weak pointer to the main window, which clears itself when that window is destroyed, and
 * posts speak requests to it.
 */
#include "shell/Events.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
QPointer<QObject> g_mainWindow;  // user-interface thread only
}

void SetMainWindowReceiver(QObject* receiver) {
    g_mainWindow = receiver;
}
QObject* MainWindowReceiver() {
    return g_mainWindow.data();
}

bool PostSpeakText(std::string text) {
    QObject* target = g_mainWindow.data();
    if (!target) return false;
    // Qt takes ownership of the posted event and deletes it after delivery.
    QCoreApplication::postEvent(target, new CSpeakTextEvent(std::move(text)));
    return true;
}
