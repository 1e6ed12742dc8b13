#pragma once
// The voice every spoken text goes through.

#include <string_view>

class ISpeechVoice {
public:
    virtual ~ISpeechVoice() = default;
    // Returns at once; the text is copied and spoken in the background, after
    // every text handed over before it. Never cuts a text off.
    virtual void Speak(std::string_view text) = 0;
};
