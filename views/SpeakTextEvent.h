#pragma once
// Until the main window's own event classes exist: the text the contact
// editor's try-out button hands to the main window to be
// spoken at once, whatever the speak switch says. The event owns its text, so
// a text that is never delivered is still freed.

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
