#pragma once
// What happens when a detected call reaches the main window: pop-up, lookup,
// last-call panel, announcement, call log and saves.

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "announce/SpeechVoice.h"
#include "detect/CallNotice.h"
#include "records/CallerRecord.h"
#include "records/DataFiles.h"

// The window's part of a call.
class IIncomingCallWindow {
public:
    virtual ~IIncomingCallWindow() = default;
    virtual void PopUp() = 0;                                   // show, restore, bring to front
    virtual void SetStatusText(const std::string& text) = 0;    // the last-call panel
};

// 1 when every byte is '0'..'9' (an empty text too), else 0.
int IsAllDigits(std::string_view text);
// "%a %b %d %Y (%I:%M:%S %p)" of local time `t`, with the C locale's names.
std::string MakeTimeText(std::time_t t);
// The sentence spoken for a caller that matched no contact: "Incoming Call
// From " and the caller, spaced out digit by digit when it is all digits
// (a 13-character caller gets blanks at 0, 11 and 12 first and is never
// spaced out).
std::string MakeAnnouncement(std::string_view caller);
// "%s (%s)" of the contact's name and the caller when a contact matched,
// else the caller; kept whole.
std::string MakeDisplayText(const CallerRecord* contact, std::string_view caller);
// The last-call panel's text for a call.
std::string MakePanelText(std::string_view displayText, const CallNotice& notice, std::string_view timeText);
// What is said for a call from `caller` with this phone book: the first
// matching contact's phrase unchanged (even when empty), else the sentence.
std::string AnnouncementFor(const CallerTable& phoneBook, std::string_view caller);

struct IncomingCallContext {
    CallerTable& phoneBook;
    CallerTable& callLog;
    const Settings& settings;
    ISpeechVoice& voice;
    IIncomingCallWindow& window;
    const CDataFiles& files;
    std::function<std::time_t()> now = [] { return std::time(nullptr); };
};

// Handles one notice; a null notice does nothing. In this order: time text,
// pop-up, lookup (a matched contact is stamped and the phone book saved),
// panel, announcement (only with m_bSpeak on), call-log entry, call-log save.
void OnIncomingCall(std::unique_ptr<CallNotice> notice, IncomingCallContext& context);

// A text handed to the main window to be spoken (the contact editor's
// try-out): spoken whatever the speak switch says. Null does nothing.
void OnSpeakText(const std::string* text, ISpeechVoice& voice);
