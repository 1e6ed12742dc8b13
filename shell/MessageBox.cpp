#include "shell/MessageBox.h"

#include <QMessageBox>

namespace {
MessageBoxHook g_hook;
}

void SetMessageBoxHook(MessageBoxHook hook) {
    g_hook = std::move(hook);
}

void ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon) {
    QMessageBox box(owner);
    box.setTextFormat(Qt::PlainText);  // texts may carry device names or library errors
    box.setText(text);
    box.setWindowTitle(caption.isEmpty() ? QString::fromUtf8(kAppName) : caption);
    // Windows' exclamation and warning icons are one and the same picture.
    box.setIcon(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Warning);
    box.setStandardButtons(QMessageBox::Ok);
    if (g_hook) {
        g_hook(box);
        return;
    }
    box.exec();
}
