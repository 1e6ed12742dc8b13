#pragma once
// Message boxes with one OK button: the text, caption and icon as given.

#include <QString>
#include <functional>

#include "detect/Capture.h"  // MessageIcon

class QMessageBox;
class QWidget;

// The caption of boxes that show the program's name.
inline constexpr const char* kAppName = "Belvox";

// Shows a modal box; an empty caption means kAppName.
void ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon);

// Test seam: while set, boxes are built as usual but handed to the hook
// instead of being run; the hook must not keep the pointer.
using MessageBoxHook = std::function<void(QMessageBox& box)>;
void SetMessageBoxHook(MessageBoxHook hook);
