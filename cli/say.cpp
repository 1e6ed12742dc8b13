// belvox-cli say: speak a text with the program's voice, or write it to a WAV file.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "announce/SpeechVoice.h"
#include "cli/Cli.h"

namespace {

constexpr int kExitSpeechFailed = 1;

void SayUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: belvox-cli say [--wav FILE] TEXT...\n"
                 "Speaks TEXT (the words joined by blanks) as Belvox would, as plain text.\n\n"
                 "  --wav FILE   write the speech to FILE (16-bit mono WAV) instead of the sound device\n");
}

// Arguments are read in order until a bare '--' ends option parsing; every other argument, a lone
// '-' included, becomes a word of the text, joined by single blanks. For example, 'say -- --wav
// hi' speaks '--wav hi' instead of writing a file.
int RunSay(int argc, char** argv) {
    std::string text;
    std::string wavPath;
    bool haveText = false;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!optionsDone && std::strcmp(arg, "--") == 0) {
            optionsDone = true;
        } else if (!optionsDone && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            SayUsage(stdout);
            return kExitOk;
        } else if (!optionsDone && std::strcmp(arg, "--wav") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "belvox-cli say: --wav needs a file name\n");
                return kExitUsage;
            }
            wavPath = argv[++i];
        } else if (!optionsDone && arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "belvox-cli say: unknown option '%s'\n", arg);
            SayUsage(stderr);
            return kExitUsage;
        } else {
            // The blank goes only between words, so no leading blank is added.
            if (haveText) text += ' ';
            text += arg;
            haveText = true;
        }
    }
    if (!haveText) {
        SayUsage(stderr);
        return kExitUsage;
    }

    // Without --wav the voice gets a null sink. With --wav, memory keeps a non-owning pointer to
    // the sink the voice now owns, so the samples can be read while the voice is still in scope.
    CMemorySpeechSink* memory = nullptr;
    std::unique_ptr<ISpeechSink> sink;
    if (!wavPath.empty()) {
        auto m = std::make_unique<CMemorySpeechSink>();
        memory = m.get();
        sink = std::move(m);
    }
    CSpeechVoice voice(std::move(sink));
    if (!voice.IsReady()) {
        std::fprintf(stderr, "belvox-cli say: %s\n", voice.ErrorText().c_str());
        return kExitSpeechFailed;
    }
    voice.Speak(text);
    // The samples are read only after this wait, so the WAV file is written once speaking has
    // finished.
    voice.WaitUntilDone();
    if (memory != nullptr) {
        const auto samples = memory->Samples();
        if (!WriteWavFile(wavPath, samples, memory->SampleRate())) {
            std::fprintf(stderr, "belvox-cli say: cannot write '%s': %s\n", wavPath.c_str(), std::strerror(errno));
            return kExitSpeechFailed;
        }
    }
    return kExitOk;
}

// Registration runs during static initialisation, so the command is listed before main starts.
const CliRegistration kSay({"say", "speak a text with Belvox's voice (or write it to a WAV file)", &RunSay});

}  // namespace
