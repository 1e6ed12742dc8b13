/*
 * Drives the process's single espeak-ng engine for any number of voices. Speak queues a copy on
 * the caller's thread, and each voice's own thread pops texts in order and hands them to the
 * shared engine. The engine holds its lock for a whole text and feeds samples through its callback
 * to that voice's sink, between BeginText and EndText. The destructor's abort flag reaches the
 * engine through the same callback and ends a text partway through. A device sink, a memory sink
 * and a WAV file writer complete the file.
 */
#include "announce/SpeechVoice.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <pcaudiolib/audio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// espeak-ng keeps its state in globals: one engine per process, not safe to
// enter from two threads at once. Every use goes through this, under its lock.
class CEngine {
public:
    static CEngine& Instance() {
        static CEngine engine;
        return engine;
    }

    // Starts the engine once per process; a failed start may be tried again
    // by a later voice (a different data folder, say).
    bool Start(const std::string& dataPath) {
        std::lock_guard lock(m_mutex);
        // Once the engine has started, later calls return true and ignore their data folder. A
        // failed attempt leaves m_bStarted false, so the next call runs the whole start again.
        if (m_bStarted) return true;
        espeak_ng_InitializePath(dataPath.empty() ? nullptr : dataPath.c_str());
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        espeak_ng_ClearErrorContext(&context);
        if (status != ENS_OK) return false;
        // Synthesis into our callback; the sinks decide where the sound goes.
        if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK) return false;
        espeak_SetSynthCallback(&CEngine::Callback);
        if (espeak_ng_SetVoiceByName("en") != ENS_OK) return false;
        // Somewhat slower than normal: 80 % of the engine's own default.
        m_nRate = espeak_GetParameter(espeakRATE, 0) * 4 / 5;
        if (m_nRate < espeakRATE_MINIMUM) m_nRate = espeakRATE_MINIMUM;
        espeak_ng_SetParameter(espeakRATE, m_nRate, 0);
        espeak_ng_SetParameter(espeakVOLUME, m_nVolume, 0);
        m_nSampleRate = espeak_ng_GetSampleRate();
        // The rate is read once here and passed to every BeginText; a non-positive rate counts as
        // a failed start.
        if (m_nSampleRate <= 0) return false;
        m_bStarted = true;
        return true;
    }

    // Synthesises one text whole into `sink`; `abort` stops it early.
    void Synthesize(const std::string& text, ISpeechSink& sink, const std::atomic<bool>& abort) {
        std::lock_guard lock(m_mutex);
        // Before a start, the sink is not told of the text at all.
        if (!m_bStarted) return;
        const std::string plain = PlainSpeechText(text);
        // The sink gets the text as handed in, not the cleaned one, so memory segments record what
        // the caller passed.
        sink.BeginText(text, m_nSampleRate);
        m_pSink = &sink;
        m_pAbort = &abort;
        // Plain UTF-8 only: no espeakSSML, no espeakPHONEMES. The end pause
        // keeps two announcements in a row from running into each other.
        espeak_ng_Synthesize(plain.c_str(), plain.size() + 1, 0, POS_CHARACTER, 0,
                             espeakCHARS_UTF8 | espeakENDPAUSE, nullptr, nullptr);
        // Cleared before EndText so the callback never writes to a sink after its text has ended.
        m_pSink = nullptr;
        m_pAbort = nullptr;
        sink.EndText();
    }

    int Rate() const { return m_nRate; }
    int Volume() const { return m_nVolume; }

private:
    static int Callback(short* wav, int count, espeak_EVENT*) {
        // Called from inside Synthesize, on the same thread, under the lock.
        CEngine& self = Instance();
        if (wav != nullptr && count > 0 && self.m_pSink != nullptr) {
            self.m_pSink->Write({reinterpret_cast<const std::int16_t*>(wav), static_cast<std::size_t>(count)});
        }
        // A non-zero return asks espeak-ng to stop the current synthesis, so a set abort flag ends
        // the text at the next block.
        return (self.m_pAbort != nullptr && self.m_pAbort->load()) ? 1 : 0;
    }

    std::mutex m_mutex;
    bool m_bStarted = false;
    int m_nSampleRate = 0;
    int m_nRate = espeakRATE_NORMAL * 4 / 5;
    int m_nVolume = 100;
    ISpeechSink* m_pSink = nullptr;
    const std::atomic<bool>* m_pAbort = nullptr;
};

}  // namespace

std::string PlainSpeechText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes 0x80 and above are kept, so UTF-8 letters pass through and the length never
        // changes.
        if (b < 0x20 || b == 0x7F) c = ' ';
    }
    return out;
}

// ---- sinks ----

CDeviceSpeechSink::~CDeviceSpeechSink() {
    Close();
    if (m_pDevice != nullptr) audio_object_destroy(m_pDevice);
}

void CDeviceSpeechSink::BeginText(std::string_view, int sampleRate) {
    if (m_pDevice == nullptr) {
        // Created on the first text and kept until destruction. If creation fails, m_bOpen stays
        // false, every Write of this text is dropped and the next text tries again.
        m_pDevice = create_audio_device_object(nullptr, "Belvox", "Call announcement");
        if (m_pDevice == nullptr) return;
    }
    // Opened per text so the device is not held between calls.
    m_bOpen = audio_object_open(m_pDevice, AUDIO_OBJECT_FORMAT_S16LE, static_cast<std::uint32_t>(sampleRate), 1) == 0;
}

void CDeviceSpeechSink::Write(std::span<const std::int16_t> samples) {
    if (!m_bOpen) return;
    // A failed write closes the device; the rest of this text is dropped and the next BeginText
    // opens the device again.
    if (audio_object_write(m_pDevice, samples.data(), samples.size_bytes()) != 0) Close();
}

void CDeviceSpeechSink::EndText() {
    if (!m_bOpen) return;
    audio_object_drain(m_pDevice);  // heard whole before the next text begins
    Close();
}

void CDeviceSpeechSink::Close() {
    if (m_bOpen) audio_object_close(m_pDevice);
    m_bOpen = false;
}

void CMemorySpeechSink::BeginText(std::string_view text, int sampleRate) {
    std::lock_guard lock(m_mutex);
    m_nSampleRate = sampleRate;
    // A segment starts at the current sample count with zero samples; each Write grows the last
    // segment.
    m_Segments.push_back({std::string(text), m_Samples.size(), 0});
}

void CMemorySpeechSink::Write(std::span<const std::int16_t> samples) {
    std::lock_guard lock(m_mutex);
    m_Samples.insert(m_Samples.end(), samples.begin(), samples.end());
    // Samples written before any BeginText belong to no segment.
    if (!m_Segments.empty()) m_Segments.back().count += samples.size();
}

void CMemorySpeechSink::EndText() {}

std::vector<std::int16_t> CMemorySpeechSink::Samples() const {
    std::lock_guard lock(m_mutex);
    return m_Samples;
}

std::vector<CMemorySpeechSink::Segment> CMemorySpeechSink::Segments() const {
    std::lock_guard lock(m_mutex);
    return m_Segments;
}

int CMemorySpeechSink::SampleRate() const {
    std::lock_guard lock(m_mutex);
    return m_nSampleRate;
}

// ---- the voice ----

CSpeechVoice::CSpeechVoice(std::unique_ptr<ISpeechSink> sink, std::string dataPath)
    : m_strDataPath(std::move(dataPath)), m_pSink(std::move(sink)) {
    if (!m_pSink) m_pSink = std::make_unique<CDeviceSpeechSink>();
    // The engine and the thread start during construction, so a voice can speak as soon as it
    // exists.
    m_bReady = Init();
}

CSpeechVoice::~CSpeechVoice() {
    {
        std::lock_guard lock(m_mutex);
        m_bQuit = true;
        m_Queue.clear();
    }
    // Set after the queue is cleared, so the text in progress stops through the engine callback;
    // Run then sees m_bQuit and leaves its loop.
    m_bAbort = true;
    m_cvWork.notify_all();
    // Joined before the members are destroyed, since Run uses the sink, the queue and the flags.
    if (m_Thread.joinable()) m_Thread.join();
}

int CSpeechVoice::Init() {
    if (m_bInitDone) return m_bReady;
    m_bInitDone = true;
    if (!CEngine::Instance().Start(m_strDataPath)) {
        m_strError = kStartError;
        m_bReady = 0;
        return 0;
    }
    m_Thread = std::thread([this] { Run(); });
    m_bReady = 1;
    return 1;
}

void CSpeechVoice::Speak(std::string_view text) {
    if (!m_bReady) return;
    {
        std::lock_guard lock(m_mutex);
        if (m_bQuit) return;
        m_Queue.emplace_back(text);
    }
    m_cvWork.notify_one();
}

void CSpeechVoice::WaitUntilDone() {
    std::unique_lock lock(m_mutex);
    m_cvIdle.wait(lock, [this] { return m_bQuit || (m_Queue.empty() && !m_bBusy); });
}

void CSpeechVoice::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_cvWork.wait(lock, [this] { return m_bQuit || !m_Queue.empty(); });
        if (m_bQuit) break;
        std::string text = std::move(m_Queue.front());
        m_Queue.pop_front();
        // Set before the lock is dropped, so WaitUntilDone never sees an empty queue and an idle
        // voice while a popped text still waits to be synthesised.
        m_bBusy = true;
        // Unlocked during synthesis so Speak can keep queueing; engine turns are guarded by the
        // engine's own lock.
        lock.unlock();
        CEngine::Instance().Synthesize(text, *m_pSink, m_bAbort);
        lock.lock();
        m_bBusy = false;
        // Idle waiters are woken only once the queue has drained, not after every text.
        if (m_Queue.empty()) m_cvIdle.notify_all();
    }
    m_bBusy = false;
    m_cvIdle.notify_all();
}

int CSpeechVoice::Rate() { return CEngine::Instance().Rate(); }
int CSpeechVoice::Volume() { return CEngine::Instance().Volume(); }

// ---- WAV files ----

namespace {

void PutLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

bool WriteWavFile(const std::string& path, std::span<const std::int16_t> samples, int sampleRate) {
    if (sampleRate <= 0) return false;
    const std::uint64_t dataBytes = samples.size() * 2ull;
    // Keeps 36 + dataBytes, the RIFF size field, within 32 bits. For example, 1 second at 22050 Hz
    // gives 44100 data bytes, a RIFF size of 44136 and a file of 44144 bytes with the 44-byte
    // header.
    if (dataBytes > 0xFFFFFFFFull - 36) return false;
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    PutLE(out, static_cast<std::uint32_t>(36 + dataBytes), 4);
    out += "WAVEfmt ";
    PutLE(out, 16, 4);                                          // fmt chunk size
    PutLE(out, 1, 2);                                           // PCM
    PutLE(out, 1, 2);                                           // mono
    PutLE(out, static_cast<std::uint32_t>(sampleRate), 4);
    PutLE(out, static_cast<std::uint32_t>(sampleRate) * 2, 4);  // bytes per second
    PutLE(out, 2, 2);                                           // block align
    PutLE(out, 16, 2);                                          // bits per sample
    out += "data";
    PutLE(out, static_cast<std::uint32_t>(dataBytes), 4);
    for (std::int16_t s : samples) PutLE(out, static_cast<std::uint16_t>(s), 2);

    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        // An interrupted write is retried; zero or any other error stops the loop with a short
        // file.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // close is checked only after a full write, so a delayed write error reported by close also
    // fails the call.
    const bool ok = done == out.size() && ::close(fd) == 0;
    if (done != out.size()) ::close(fd);
    if (!ok) {
        const int saved = errno;  // the caller reports why, not the clean-up
        ::unlink(path.c_str());
        errno = saved;
    }
    return ok;
}
