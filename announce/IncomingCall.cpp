/*
 * Turns one call notice into what the user sees and hears. The helpers build the time text, the
 * spoken sentence, the contact label and the panel text. OnIncomingCall runs them in a fixed order
 * against the phone book, call log, window, voice and data files held by the context. One time
 * text is made per call and reused for the contact stamp, the panel and the log entry, so all
 * three show the same second.
 */
#include "announce/IncomingCall.h"

#include <clocale>
#include <locale.h>
#include <time.h>

namespace {

// The call list sorts its time column by reading English day and month
// names back, so the text is made in the C locale whatever the user's is.
locale_t CLocale() {
    // Made once, on first use, and kept for the process; a failed newlocale leaves (locale_t)0,
    // which MakeTimeText turns into an empty time text.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// The caller text of a notice: up to its first NUL, never past the field.
std::string_view CallerOf(const CallNotice& notice) { return FieldText(notice.szCaller); }

}  // namespace

int IsAllDigits(std::string_view text) {
    for (char c : text) {
        // Bytes of non-ASCII UTF-8 fall outside '0'..'9', so any such caller counts as not all
        // digits.
        if (c < '0' || c > '9') return 0;
    }
    return 1;
}

std::string MakeTimeText(std::time_t t) {
    struct tm local {};
    // A time that localtime_r cannot convert yields an empty text rather than a partial one.
    if (localtime_r(&t, &local) == nullptr) return {};
    char buf[100] = {};
    const locale_t c = CLocale();
    const std::size_t n = c != static_cast<locale_t>(0)
                              ? strftime_l(buf, sizeof buf, "%a %b %d %Y (%I:%M:%S %p)", &local, c)
                              : 0;
    return std::string(buf, n);
}

std::string MakeAnnouncement(std::string_view caller) {
    std::string work(caller);
    if (work.size() == 13) work[0] = work[11] = work[12] = ' ';
    std::string said;
    if (IsAllDigits(work)) {
        // Each digit is followed by a blank, so "5557771212" is said as "5 5 5 7 7 7 1 2 1 2 ",
        // trailing blank kept; an empty caller gives just "Incoming Call From ".
        said.reserve(2 * work.size());
        for (char c : work) {
            said += c;
            said += ' ';
        }
    } else {
        said = std::move(work);
    }
    return "Incoming Call From " + said;
}

std::string MakeDisplayText(const CallerRecord* contact, std::string_view caller) {
    if (contact == nullptr) return std::string(caller);
    std::string text(FieldText(contact->szName));
    text += " (";
    text += caller;
    text += ')';
    return text;
}

std::string MakePanelText(std::string_view displayText, const CallNotice& notice, std::string_view timeText) {
    std::string text = "Incoming Call From:\t";
    text += displayText;
    text += "\nFrom IP:\t\t";
    text += FieldText(notice.szFromIP);
    text += ':';
    text += std::to_string(static_cast<unsigned>(notice.nFromPort));
    text += "\nTo IP:\t\t\t";
    text += FieldText(notice.szToIP);
    text += ':';
    text += std::to_string(static_cast<unsigned>(notice.nToPort));
    text += "\nTime of Call:\t\t";
    text += timeText;
    return text;
}

std::string AnnouncementFor(const CallerTable& phoneBook, std::string_view caller) {
    if (const CallerRecord* contact = FindContact(phoneBook, caller)) {
        return std::string(FieldText(contact->szSpeakText));
    }
    return MakeAnnouncement(caller);
}

void OnIncomingCall(std::unique_ptr<CallNotice> notice, IncomingCallContext& context) {
    if (!notice) return;
    // A view into the notice's field; it stays valid because the notice is owned here until the
    // function returns.
    const std::string_view caller = CallerOf(*notice);

    const std::string timeText = MakeTimeText(context.now());

    if (context.settings.m_bPopup != 0) context.window.PopUp();

    // A match is stamped with this call's time and the whole phone book is written at once.
    CallerRecord* contact = FindContact(context.phoneBook, caller);
    if (contact != nullptr) {
        SetRecordField(contact->szCallTime, timeText);
        context.files.SavePhoneBook(context.phoneBook);
    }

    const std::string displayText = MakeDisplayText(contact, caller);
    context.window.SetStatusText(MakePanelText(displayText, *notice, timeText));

    if (context.settings.m_bSpeak != 0) {
        // A matched contact's phrase is said as it stands, even when empty.
        context.voice.Speak(contact != nullptr ? std::string(FieldText(contact->szSpeakText))
                                               : MakeAnnouncement(caller));
    }

    auto entry = NewCallerRecord();
    SetRecordField(entry->szName, contact != nullptr ? FieldText(contact->szName) : std::string_view("(none)"));
    SetRecordField(entry->szPhoneNumber, caller);  // cut to 24 bytes on a character boundary
    SetRecordField(entry->szCallTime, timeText);
    AppendCallLogEntry(context.callLog, std::move(entry));

    // Saved on every call, matched or not, after the new entry is appended.
    context.files.SaveCallLog(context.callLog);
    // The notice is released here, on every path.
}

void OnSpeakText(const std::string* text, ISpeechVoice& voice) {
    if (text != nullptr) voice.Speak(*text);
}
