#pragma once
// Program messages as Qt events. Each event's type() is the message number,
// and the event owns its payload, so a notice or text that is never
// delivered (its receiver died first) is freed with the event.

#include <QEvent>
#include <QObject>
#include <memory>
#include <string>

#include "detect/CallNotice.h"
#include "res/Resource.h"

// WM_SPEAK_TEXT (1921): speak the text, whatever the speak switch says.
class CSpeakTextEvent final : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(WM_SPEAK_TEXT);
    explicit CSpeakTextEvent(std::string text) : QEvent(kType), m_strText(std::move(text)) {}
    const std::string& Text() const { return m_strText; }

private:
    std::string m_strText;
};

// WM_INCOMING_CALL (1922): one detected call; the receiver takes the notice.
class CIncomingCallEvent final : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(WM_INCOMING_CALL);
    explicit CIncomingCallEvent(std::unique_ptr<CallNotice> notice)
        : QEvent(kType), m_pNotice(std::move(notice)) {}
    std::unique_ptr<CallNotice> TakeNotice() { return std::move(m_pNotice); }

private:
    std::unique_ptr<CallNotice> m_pNotice;
};

// WM_SNIFF_STOP (1924) to the main window: the capture thread has ended.
class CSniffStoppedEvent final : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(WM_SNIFF_STOP);
    CSniffStoppedEvent() : QEvent(kType) {}
};

// The main window registers itself here while it exists, so that dialogs
// opened from it (the contact editor's try-out button) can post to it.
void SetMainWindowReceiver(QObject* receiver);
QObject* MainWindowReceiver();

// Posts WM_SPEAK_TEXT with `text` to the main window. False (and the text is
// dropped) when no main window exists.
bool PostSpeakText(std::string text);
