// The espeak-ng voice, synthesised to memory: real speech, in order, whole,
// plain text only.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "announce/IncomingCall.h"
#include "announce/SpeechVoice.h"

namespace {

using Samples = std::vector<std::int16_t>;

double Rms(std::span<const std::int16_t> s) {
    if (s.empty()) return 0;
    double e = 0;
    for (auto v : s) e += double(v) * v;
    return std::sqrt(e / double(s.size()));
}

// Share of 20 ms frames that carry sound (not near silence).
double VoicedShare(std::span<const std::int16_t> s, int rate) {
    const std::size_t frame = static_cast<std::size_t>(rate / 50);
    std::size_t frames = 0, voiced = 0;
    for (std::size_t i = 0; i + frame <= s.size(); i += frame, ++frames) {
        if (Rms(s.subspan(i, frame)) > 300) ++voiced;
    }
    return frames == 0 ? 0 : double(voiced) / double(frames);
}

// Loudness per 10 ms, for comparing the shape of two syntheses of one text
// (espeak-ng's output varies by a few samples from run to run).
std::vector<double> Envelope(std::span<const std::int16_t> s, int rate) {
    const std::size_t frame = static_cast<std::size_t>(rate / 100);
    std::vector<double> env;
    for (std::size_t i = 0; i + frame <= s.size(); i += frame) env.push_back(Rms(s.subspan(i, frame)));
    return env;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    if (n < 2) return 0;
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
    ma /= double(n), mb /= double(n);
    double sab = 0, saa = 0, sbb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return (saa == 0 || sbb == 0) ? 0 : sab / std::sqrt(saa * sbb);
}

struct Spoken {
    Samples samples;
    std::vector<CMemorySpeechSink::Segment> segments;
    int rate = 0;
    std::span<const std::int16_t> Of(std::size_t i) const {
        return std::span<const std::int16_t>(samples).subspan(segments[i].first, segments[i].count);
    }
};

// Speaks the texts one after another through a fresh memory voice.
Spoken SpeakAll(const std::vector<std::string>& texts) {
    auto sink = std::make_unique<CMemorySpeechSink>();
    CMemorySpeechSink* mem = sink.get();
    CSpeechVoice voice(std::move(sink));
    EXPECT_TRUE(voice.IsReady()) << voice.ErrorText();
    for (const auto& t : texts) voice.Speak(t);
    voice.WaitUntilDone();
    return {mem->Samples(), mem->Segments(), mem->SampleRate()};
}

Spoken SpeakAlone(const std::string& text) { return SpeakAll({text}); }

TEST(SpeechVoiceTest, SpacedNumberIsRealSpeechOfPlausibleLength) {
    const Spoken s = SpeakAlone(MakeAnnouncement("5557771212"));
    ASSERT_EQ(s.segments.size(), 1u);
    ASSERT_GT(s.rate, 8000);
    const double seconds = double(s.samples.size()) / s.rate;
    // "Incoming Call From" and ten digits said one by one, somewhat slowly.
    EXPECT_GT(seconds, 3.0);
    EXPECT_LT(seconds, 12.0);
    EXPECT_GT(Rms(s.samples), 1000.0);
    EXPECT_GT(VoicedShare(s.samples, s.rate), 0.4);

    // The ten digits are heard after the opening words: well over 2 s more.
    const Spoken opening = SpeakAlone("Incoming Call From ");
    EXPECT_GT(double(s.samples.size() - opening.samples.size()) / s.rate, 2.0);
}

TEST(SpeechVoiceTest, EmptyTextIsHandedOverAndSilent) {
    const Spoken s = SpeakAlone("");
    ASSERT_EQ(s.segments.size(), 1u);
    EXPECT_LT(Rms(s.samples), 50.0);
    EXPECT_LT(double(s.samples.size()) / s.rate, 1.0);
}

// A sink that holds the voice's thread inside the first text until released.
class CGateSink final : public ISpeechSink {
public:
    explicit CGateSink(CMemorySpeechSink& mem) : m_Mem(mem) {}
    void BeginText(std::string_view text, int rate) override { m_Mem.BeginText(text, rate); }
    void Write(std::span<const std::int16_t> s) override {
        std::unique_lock lock(m_mutex);
        m_bEntered = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_bOpen; });
        lock.unlock();
        m_Mem.Write(s);
    }
    void EndText() override { m_Mem.EndText(); }
    bool WaitEntered() {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_bEntered; });
    }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_bOpen = true;
        m_cv.notify_all();
    }

private:
    CMemorySpeechSink& m_Mem;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bEntered = false;
    bool m_bOpen = false;
};

TEST(SpeechVoiceTest, SpeakReturnsAtOnceAndTextsComeOutInOrderWhole) {
    const std::string first = MakeAnnouncement("5557771212");
    const std::string second = "Mum is calling";
    const std::string third = "three";

    CMemorySpeechSink mem;
    auto gate = std::make_unique<CGateSink>(mem);
    CGateSink* g = gate.get();
    CSpeechVoice voice(std::move(gate));
    ASSERT_TRUE(voice.IsReady());

    std::string scratch = first;
    voice.Speak(scratch);
    scratch.assign(scratch.size(), 'x');  // the voice works from its own copy
    // The first text is now being synthesised, held in the sink; these
    // calls return although nothing can be spoken yet.
    ASSERT_TRUE(g->WaitEntered());
    voice.Speak(second);
    voice.Speak(third);
    g->Open();
    voice.WaitUntilDone();

    const auto segments = mem.Segments();
    const Samples samples = mem.Samples();
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].text, first);
    EXPECT_EQ(segments[1].text, second);
    EXPECT_EQ(segments[2].text, third);
    // One after the other, nothing in between, nothing left out.
    EXPECT_EQ(segments[0].first, 0u);
    EXPECT_EQ(segments[1].first, segments[0].first + segments[0].count);
    EXPECT_EQ(segments[2].first, segments[1].first + segments[1].count);
    EXPECT_EQ(samples.size(), segments[2].first + segments[2].count);

    // Each is whole: as long as, and shaped like, the same text said alone.
    const int rate = mem.SampleRate();
    for (std::size_t i = 0; i < 3; ++i) {
        const Spoken alone = SpeakAlone(segments[i].text);
        const auto got = std::span<const std::int16_t>(samples).subspan(segments[i].first, segments[i].count);
        const double ratio = double(got.size()) / double(alone.samples.size());
        EXPECT_NEAR(ratio, 1.0, 0.03) << segments[i].text;
        EXPECT_GT(Correlation(Envelope(got, rate), Envelope(alone.samples, rate)), 0.9) << segments[i].text;
    }
}

TEST(SpeechVoiceTest, MarkupInACallerTextIsReadAsCharacters) {
    const int rate = SpeakAlone("hello").rate;
    const double hello = double(SpeakAlone("hello").samples.size());

    // Phoneme input would make this "hello"; read as characters it is much longer.
    const Spoken phonemes = SpeakAlone("[[h@l@U]]");
    EXPECT_GT(double(phonemes.samples.size()), 2.0 * hello);
    EXPECT_GT(VoicedShare(phonemes.samples, rate), 0.4);

    // SSML would make this a 9 s pause and then "hi".
    const Spoken pause = SpeakAlone("<break time=\"9s\"/>hi");
    EXPECT_LT(double(pause.samples.size()) / rate, 6.0);
    EXPECT_GT(VoicedShare(pause.samples, rate), 0.4);

    // SSML would whisper nothing at all here.
    const Spoken silent = SpeakAlone("<prosody volume=\"silent\">hello there</prosody>");
    EXPECT_GT(Rms(silent.samples), 1000.0);
    EXPECT_GT(double(silent.samples.size()), 3.0 * hello);
}

TEST(SpeechVoiceTest, ControlBytesCannotSteerTheVoice) {
    // Byte 0x01 starts an engine command: "10A" would cut the volume to a
    // tenth, for this text and the ones after it. Blanked, it is read out.
    const std::string loudness = std::string("five") + '\x01' + "10A five five";
    const std::string speed = std::string("five") + '\x01' + "450S five five";
    const std::string after = "Incoming Call From 1 2 3 ";
    const Spoken s = SpeakAll({loudness, speed, after});
    ASSERT_EQ(s.segments.size(), 3u);

    const Spoken plainLoud = SpeakAlone("five 10A five five");
    const Spoken plainSpeed = SpeakAlone("five 450S five five");
    const Spoken plainAfter = SpeakAlone(after);
    EXPECT_NEAR(double(s.segments[0].count) / double(plainLoud.samples.size()), 1.0, 0.03);
    EXPECT_NEAR(Rms(s.Of(0)) / Rms(plainLoud.samples), 1.0, 0.2);
    EXPECT_NEAR(double(s.segments[1].count) / double(plainSpeed.samples.size()), 1.0, 0.03);
    // The next text is said as it is said alone.
    EXPECT_NEAR(double(s.segments[2].count) / double(plainAfter.samples.size()), 1.0, 0.03);
    EXPECT_NEAR(Rms(s.Of(2)) / Rms(plainAfter.samples), 1.0, 0.2);
}

TEST(SpeechVoiceTest, PlainSpeechTextBlanksControlBytesOnly) {
    EXPECT_EQ(PlainSpeechText(std::string("a\x01" "b\tc\nd\x7F" "e\0f", 11)), "a b c d e f");
    EXPECT_EQ(PlainSpeechText("[[h@l@U]] <voice> &amp; caf\xC3\xA9"), "[[h@l@U]] <voice> &amp; caf\xC3\xA9");
}

TEST(SpeechVoiceTest, TwoVoicesShareTheEngineAndKeepTheirOwnTexts) {
    auto sa = std::make_unique<CMemorySpeechSink>();
    auto sb = std::make_unique<CMemorySpeechSink>();
    CMemorySpeechSink* a = sa.get();
    CMemorySpeechSink* b = sb.get();
    CSpeechVoice va(std::move(sa));
    CSpeechVoice vb(std::move(sb));
    for (int i = 0; i < 3; ++i) {
        va.Speak("alpha " + std::to_string(i));
        vb.Speak("bravo " + std::to_string(i));
    }
    va.WaitUntilDone();
    vb.WaitUntilDone();
    const auto ga = a->Segments();
    const auto gb = b->Segments();
    ASSERT_EQ(ga.size(), 3u);
    ASSERT_EQ(gb.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ga[i].text, "alpha " + std::to_string(i));
        EXPECT_EQ(gb[i].text, "bravo " + std::to_string(i));
        EXPECT_GT(ga[i].count, 0u);
        EXPECT_GT(gb[i].count, 0u);
    }
    EXPECT_EQ(a->Samples().size(), ga[2].first + ga[2].count);
    EXPECT_EQ(b->Samples().size(), gb[2].first + gb[2].count);
}

// Hands everything on to a memory sink that outlives the voice.
class CForwardSink final : public ISpeechSink {
public:
    explicit CForwardSink(CMemorySpeechSink& mem) : m_Mem(mem) {}
    void BeginText(std::string_view text, int rate) override { m_Mem.BeginText(text, rate); }
    void Write(std::span<const std::int16_t> s) override { m_Mem.Write(s); }
    void EndText() override { m_Mem.EndText(); }

private:
    CMemorySpeechSink& m_Mem;
};

TEST(SpeechVoiceTest, DestroyingAVoiceWithTextsWaitingEndsPromptly) {
    CMemorySpeechSink mem;
    {
        CSpeechVoice voice(std::make_unique<CForwardSink>(mem));
        for (int i = 0; i < 50; ++i) voice.Speak(MakeAnnouncement("5557771212"));
    }  // drops what has not begun instead of speaking all fifty first
    EXPECT_LT(mem.Segments().size(), 50u);
    // The engine is still fit for another voice.
    const Spoken s = SpeakAlone("still here");
    ASSERT_EQ(s.segments.size(), 1u);
    EXPECT_GT(Rms(s.samples), 1000.0);
}

TEST(SpeechVoiceTest, NoVoiceDataMeansOneErrorAndSilence) {
    // The engine is one per process: try the failing start in a fresh one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto dir = std::filesystem::temp_directory_path() / ("belvox-nodata-" + std::to_string(getpid()));
            std::filesystem::create_directories(dir);
            auto sink = std::make_unique<CMemorySpeechSink>();
            CMemorySpeechSink* mem = sink.get();
            CSpeechVoice voice(std::move(sink), dir.string());
            std::filesystem::remove_all(dir);
            bool ok = !voice.IsReady() && voice.ErrorText() == "Error starting speech engine";
            ok = ok && voice.Init() == 0;  // no retry
            voice.Speak("anything");
            voice.WaitUntilDone();
            ok = ok && mem->Segments().empty() && mem->Samples().empty();
            std::fprintf(stderr, ok ? "silent as expected\n" : "voice not silent\n");
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "silent as expected");
}

TEST(WavFileTest, HeaderAndSamples) {
    const auto path = std::filesystem::temp_directory_path() / ("belvox-wav-" + std::to_string(getpid()) + ".wav");
    const Samples s = {0, 1, -1, 32767, -32768};
    ASSERT_TRUE(WriteWavFile(path.string(), s, 22050));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    const std::string expected = std::string("RIFF") + std::string("\x2E\0\0\0", 4) + "WAVEfmt " +
                                 std::string("\x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xAC\0\0\x02\0\x10\0", 20) +
                                 "data" + std::string("\x0A\0\0\0", 4) +
                                 std::string("\0\0\x01\0\xFF\xFF\xFF\x7F\0\x80", 10);
    EXPECT_EQ(bytes, expected);
    EXPECT_FALSE(WriteWavFile("/nonexistent-folder/x.wav", s, 22050));
}

}  // namespace
