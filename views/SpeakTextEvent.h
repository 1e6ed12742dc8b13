#pragma once
// The text the contact editor's try-out button posts to the main window (the
// editor's owner's owner) to be spoken at once, whatever the speak switch
// says. The event owns its text, so a text never delivered is still freed.
// The main window takes this and its own speak event under the same number.

#include <QEvent>
#include <memory>
#include <string>

#include "res/Resource.h"

class CTryOutTextEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(WM_SPEAK_TEXT);

    explicit CTryOutTextEvent(std::string text)
        : QEvent(kType), m_pText(std::make_unique<std::string>(std::move(text))) {}

    // The receiver may take the text; null afterwards.
    std::unique_ptr<std::string> m_pText;
};
