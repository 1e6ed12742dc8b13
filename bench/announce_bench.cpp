// How fast the voice turns an announcement into sound, against real time (the
// length of the speech itself), and what one handled call costs on disk.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "announce/IncomingCall.h"
#include "announce/SpeechVoice.h"

namespace {

// Speak + wait, synthesised to memory. "speech_seconds" is seconds of speech per
// second of work: far above 1 means the speaker never waits for the engine.
void BM_SynthesizeAnnouncement(benchmark::State& state) {
    const std::string text = MakeAnnouncement("5557771212");
    double audioSeconds = 0;
    for (auto _ : state) {
        auto sink = std::make_unique<CMemorySpeechSink>();
        CMemorySpeechSink* mem = sink.get();
        CSpeechVoice voice(std::move(sink));
        voice.Speak(text);
        voice.WaitUntilDone();
        audioSeconds += double(mem->Samples().size()) / mem->SampleRate();
    }
    state.counters["speech_seconds"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SynthesizeAnnouncement)->Unit(benchmark::kMillisecond)->UseRealTime();

// How long Speak holds its caller (the user-interface thread): queueing only.
void BM_SpeakReturns(benchmark::State& state) {
    CSpeechVoice voice(std::make_unique<CMemorySpeechSink>());
    const std::string text = "x";
    for (auto _ : state) voice.Speak(text);
    voice.WaitUntilDone();
}
BENCHMARK(BM_SpeakReturns)->Iterations(200);

class CNoWindow final : public IIncomingCallWindow {
public:
    void PopUp() override {}
    void SetStatusText(const std::string&) override {}
};
class CNoVoice final : public ISpeechVoice {
public:
    void Speak(std::string_view) override {}
};

// One call with a full call log (1000 entries rewritten) and a phone book
// of state.range(0) contacts, the match at the end: the handler's whole cost
// on the user-interface thread, both saves included.
void BM_HandleCallFullLog(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("belvox-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    CDataFiles files((dir / "belvox").string());
    CallerTable book, log;
    for (int i = 0; i < state.range(0); ++i) {
        auto r = NewCallerRecord();
        SetRecordField(r->szPhoneNumber, "9" + std::to_string(100000 + i));
        book.push_back(std::move(r));
    }
    SetRecordField(book.back()->szPhoneNumber, "7771212");
    for (std::size_t i = 0; i < CALL_LOG_LIMIT; ++i) log.push_back(NewCallerRecord());
    Settings settings;
    CNoWindow window;
    CNoVoice voice;
    IncomingCallContext context{book, log, settings, voice, window, files};
    for (auto _ : state) {
        auto notice = std::make_unique<CallNotice>();
        std::snprintf(notice->szCaller, sizeof notice->szCaller, "5557771212");
        OnIncomingCall(std::move(notice), context);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HandleCallFullLog)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
