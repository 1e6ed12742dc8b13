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
// The sentence spoken for a caller that matched no contact.
std::string MakeAnnouncement(std::string_view caller);

struct IncomingCallContext {
    CallerTable& phoneBook;
    CallerTable& callLog;
    const Settings& settings;
    ISpeechVoice& voice;
    IIncomingCallWindow& window;
    const CDataFiles& files;
    std::function<std::time_t()> now = [] { return std::time(nullptr); };
};

// Handles one notice; a null notice does nothing.
void OnIncomingCall(std::unique_ptr<CallNotice> notice, IncomingCallContext& context);
