#pragma once
// The voice every spoken text goes through, and the espeak-ng voice behind it.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class ISpeechVoice {
public:
    virtual ~ISpeechVoice() = default;
    // Returns at once; the text is copied and spoken in the background, after
    // every text handed over before it. Never cuts a text off.
    virtual void Speak(std::string_view text) = 0;
};

// Where synthesised speech goes: the sound device, memory, a file. Called on
// the voice's own thread only, one text at a time.
class ISpeechSink {
public:
    virtual ~ISpeechSink() = default;
    // A new text starts; samples are signed 16-bit mono at `sampleRate` Hz.
    virtual void BeginText(std::string_view text, int sampleRate) = 0;
    virtual void Write(std::span<const std::int16_t> samples) = 0;
    // The text has been synthesised whole (a sink that plays waits here
    // until it has been heard, so the next text never overlaps it).
    virtual void EndText() = 0;
};

// Plays on the default sound device. Without a usable device the speech is
// dropped silently, as a program without sound simply runs on.
class CDeviceSpeechSink final : public ISpeechSink {
public:
    CDeviceSpeechSink() = default;
    ~CDeviceSpeechSink() override;
    CDeviceSpeechSink(const CDeviceSpeechSink&) = delete;
    CDeviceSpeechSink& operator=(const CDeviceSpeechSink&) = delete;

    void BeginText(std::string_view text, int sampleRate) override;
    void Write(std::span<const std::int16_t> samples) override;
    void EndText() override;

private:
    void Close();
    struct audio_object* m_pDevice = nullptr;
    bool m_bOpen = false;
};

// Keeps every sample, and where each text's speech begins and ends. Safe to
// read from another thread (after CSpeechVoice::WaitUntilDone, typically).
class CMemorySpeechSink final : public ISpeechSink {
public:
    struct Segment {
        std::string text;    // the text as handed to the voice
        std::size_t first;   // index of its first sample
        std::size_t count;   // number of its samples
    };

    void BeginText(std::string_view text, int sampleRate) override;
    void Write(std::span<const std::int16_t> samples) override;
    void EndText() override;

    std::vector<std::int16_t> Samples() const;
    std::vector<Segment> Segments() const;
    int SampleRate() const;  // 0 before the first text

private:
    mutable std::mutex m_mutex;
    std::vector<std::int16_t> m_Samples;
    std::vector<Segment> m_Segments;
    int m_nSampleRate = 0;
};

// The text handed to the engine for `text`: the same characters, with every
// control byte (below 0x20, and 0x7F) made a blank. espeak-ng obeys embedded
// commands introduced by byte 0x01 even in plain-text mode (volume, speed,
// pitch, lasting past the text), and a caller text from the network must
// never steer the voice. Markup ("<...>", "[[...]]") needs nothing here: the
// engine is always given plain text, without SSML or phoneme input.
std::string PlainSpeechText(std::string_view text);

// The espeak-ng voice. espeak-ng keeps one engine per process, so every voice
// shares it and syntheses take turns; each voice has its own queue, thread and
// sink, so a voice that plays and one that records can live side by side.
class CSpeechVoice final : public ISpeechVoice {
public:
    // Shown once when the engine cannot start; the voice stays silent then.
    static constexpr const char* kStartError = "Error starting speech engine";

    // Starts the voice at once (see Init). Without a sink it plays on the
    // sound device. `dataPath` names an espeak-ng-data folder; empty means
    // the system's.
    explicit CSpeechVoice(std::unique_ptr<ISpeechSink> sink = nullptr, std::string dataPath = {});
    // Drops texts not yet begun and stops the one being spoken.
    ~CSpeechVoice() override;
    CSpeechVoice(const CSpeechVoice&) = delete;
    CSpeechVoice& operator=(const CSpeechVoice&) = delete;

    // Starts the engine (rate 80 % of its default, volume 100, English) and
    // the voice's thread. 1 when ready; 0 leaves the voice silent for good.
    // Runs once: a later call only repeats the first result.
    int Init();
    bool IsReady() const { return m_bReady != 0; }
    // kStartError after a failed start, else empty.
    const std::string& ErrorText() const { return m_strError; }

    // Silent voice: does nothing. Otherwise queues a copy and returns.
    void Speak(std::string_view text) override;

    // Blocks until every text handed over so far has been spoken.
    void WaitUntilDone();

    // Speaking rate in words per minute, and volume, that a started engine uses.
    static int Rate();
    static int Volume();

private:
    void Run();

    int m_bReady = 0;
    bool m_bInitDone = false;
    std::string m_strError;
    std::string m_strDataPath;
    std::unique_ptr<ISpeechSink> m_pSink;

    std::mutex m_mutex;
    std::condition_variable m_cvWork;
    std::condition_variable m_cvIdle;
    std::deque<std::string> m_Queue;
    bool m_bBusy = false;
    bool m_bQuit = false;
    std::atomic<bool> m_bAbort{false};
    std::thread m_Thread;
};

// Writes 16-bit mono PCM as a RIFF/WAVE file. False when it cannot be written
// whole (a partial file is removed).
bool WriteWavFile(const std::string& path, std::span<const std::int16_t> samples, int sampleRate);
