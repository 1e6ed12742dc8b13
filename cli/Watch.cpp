// belvox-cli interfaces / watch: the capture side from the command line.

#include <getopt.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "announce/IncomingCall.h"
#include "announce/SpeechVoice.h"
#include "cli/Cli.h"
#include "detect/SniffThread.h"
#include "records/DataFiles.h"

namespace {

// One output line per notice: tab-separated fields, newline-terminated.
// Every field of a line is made here and nowhere else.
std::string FormatWatchLine(std::uint64_t frameNumber, const CallNotice& notice, std::string_view announcement) {
    // Fields in order: frame number, escaped caller, calling side as IP:port, ringing side as
    // IP:port, escaped announcement. The address fields are not escaped.
    const std::vector<std::string> fields = {
        std::to_string(frameNumber),
        EscapeField(notice.szCaller),
        std::string(notice.szFromIP) + ":" + std::to_string(notice.nFromPort),
        std::string(notice.szToIP) + ":" + std::to_string(notice.nToPort),
        EscapeField(announcement),
    };
    std::string line;
    for (const auto& field : fields) {
        if (!line.empty()) line += '\t';
        line += field;
    }
    line += '\n';
    return line;
}

// Trailing newlines are removed from the text so the detail joins it on one line. Text "cannot
// open\n" with detail "eth9" prints "belvox-cli: cannot open: eth9".
void PrintError(const CaptureError& error) {
    std::string text = error.text;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (!error.detail.empty()) text += ": " + error.detail;
    std::fprintf(stderr, "belvox-cli: %s\n", text.c_str());
}

// What the desktop program would say for a call, with the phone book as it is
// on disk at that moment: the file is read again whenever it has changed, and
// never written.
class CAnnouncer {
public:
    // voice may be null; Announce then only returns the text and speaks nothing.
    CAnnouncer(std::string phoneBookPath, ISpeechVoice* voice)
        : m_strPath(std::move(phoneBookPath)), m_pVoice(voice) {}

    // The mutex makes concurrent callers take turns over the cached phone book and the voice, so a
    // refresh never swaps the table while another call is reading it.
    std::string Announce(std::string_view caller) {
        std::lock_guard lock(m_mutex);
        Refresh();
        std::string text = AnnouncementFor(m_PhoneBook, caller);
        if (m_pVoice != nullptr) m_pVoice->Speak(text);
        return text;
    }

private:
    // If the file is missing, the book is emptied and m_bKnown is cleared, so the file is loaded
    // again as soon as it reappears.
    void Refresh() {
        struct stat st {};
        if (::stat(m_strPath.c_str(), &st) != 0) {
            m_PhoneBook.clear();
            m_bKnown = false;
            return;
        }
        // The cached book is kept only while inode, device, size and nanosecond modification time
        // all match. A book replaced by rename gets a new inode and is reloaded even when its size
        // and time are the same.
        if (m_bKnown && st.st_ino == m_Stat.st_ino && st.st_dev == m_Stat.st_dev && st.st_size == m_Stat.st_size &&
            st.st_mtim.tv_sec == m_Stat.st_mtim.tv_sec && st.st_mtim.tv_nsec == m_Stat.st_mtim.tv_nsec) {
            return;
        }
        CallerTable fresh;
        LoadRecordFile(m_strPath, fresh);  // a file it cannot use leaves the book empty
        // m_Stat is recorded even when the load gave nothing, so an unusable file is not read
        // again until it changes.
        m_PhoneBook = std::move(fresh);
        m_Stat = st;
        m_bKnown = true;
    }

    std::mutex m_mutex;
    std::string m_strPath;
    ISpeechVoice* m_pVoice;
    CallerTable m_PhoneBook;
    struct stat m_Stat {};
    bool m_bKnown = false;
};

// For each notice the sink builds the announcement, then the line, then writes it and flushes
// stdout, so a reader on a pipe sees each call at once.
class CPrintingSink final : public ICaptureSink {
public:
    CPrintingSink(int endFd, CAnnouncer& announcer) : m_nEndFd(endFd), m_Announcer(announcer) {}
    // A notice that comes without a frame number is printed with frame 0.
    void OnNotice(std::unique_ptr<CallNotice> notice) override { OnFrameNotice(0, std::move(notice)); }
    void OnFrameNotice(std::uint64_t frameNumber, std::unique_ptr<CallNotice> notice) override {
        const std::string said = m_Announcer.Announce(FieldText(notice->szCaller));
        const std::string line = FormatWatchLine(frameNumber, *notice, said);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
    // Writing 1 to the eventfd wakes the poll in RunWatch. The result of the write is ignored.
    void OnCaptureEnded() override {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(m_nEndFd, &one, sizeof one);
    }

private:
    int m_nEndFd;
    CAnnouncer& m_Announcer;
};

int RunInterfaces(int argc, char** argv) {
    static const option kOptions[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
    // optind = 1 makes getopt_long start after argv[0], the sub-command's name. Any option other
    // than -h is a usage error.
    optind = 1;
    for (int c; (c = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1;) {
        if (c == 'h') {
            std::printf("Usage: belvox-cli interfaces\n"
                        "Lists the capture interfaces, one a line, in libpcap's order.\n");
            return kExitOk;
        }
        std::fprintf(stderr, "Usage: belvox-cli interfaces\n");
        return kExitUsage;
    }
    if (optind != argc) {
        std::fprintf(stderr, "belvox-cli interfaces: unexpected argument '%s'\n", argv[optind]);
        return kExitUsage;
    }
    const InterfaceListResult list = ListCaptureInterfaces();
    if (list.error) {
        PrintError(*list.error);
        return kExitCaptureFailed;
    }
    // An empty interface list counts as a capture failure, exit status 1, just as an error
    // reported by the listing does.
    if (list.entries.empty()) {
        std::fprintf(stderr, "belvox-cli: No interfaces found! Make sure WinPcap is installed.\n");
        return kExitCaptureFailed;
    }
    for (const auto& entry : list.entries) std::printf("%s\n", entry.label.c_str());
    return kExitOk;
}

void PrintWatchUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: belvox-cli watch -i NAME [--data PREFIX] [--speak | --wav FILE]\n"
                 "       belvox-cli watch -r FILE [--data PREFIX] [--speak | --wav FILE]\n"
                 "Prints one line per incoming call (SIP 180 Ringing) seen on a device or in a\n"
                 "pcap/pcapng file: frame number, caller, calling side IP:port, ringing side\n"
                 "IP:port, and the text Belvox says for the call with the phone book as it\n"
                 "is now, separated by tabs (caller and text escaped: \\t \\n \\r \\\\ \\xHH).\n"
                 "A live watch runs until SIGINT or SIGTERM. Nothing is ever written to the\n"
                 "phone book or the call log.\n\n"
                 "  -i, --interface NAME   capture live on device NAME\n"
                 "  -r, --read FILE        read frames from FILE\n"
                 "  -d, --data PREFIX      read the phone book PREFIX.PhoneBook (default: %s.PhoneBook)\n"
                 "  -s, --speak            also speak each call's text on the sound device\n"
                 "  -w, --wav FILE         speak into FILE (16-bit mono WAV) instead of the sound device\n"
                 "  -h, --help             show this help\n",
                 DefaultDataPrefix().c_str());
}

int RunWatch(int argc, char** argv) {
    static const option kOptions[] = {{"interface", required_argument, nullptr, 'i'},
                                      {"read", required_argument, nullptr, 'r'},
                                      {"data", required_argument, nullptr, 'd'},
                                      {"speak", no_argument, nullptr, 's'},
                                      {"wav", required_argument, nullptr, 'w'},
                                      {"help", no_argument, nullptr, 'h'},
                                      {nullptr, 0, nullptr, 0}};
    std::string device;
    std::string file;
    std::string prefix = DefaultDataPrefix();
    std::string wavPath;
    bool speak = false;
    // sources counts each -i and -r, so giving -i twice also reaches 2 and is rejected below.
    // prefix is set to the default before parsing so that -d can override it.
    int sources = 0;
    optind = 1;
    for (int c; (c = getopt_long(argc, argv, "i:r:d:sw:h", kOptions, nullptr)) != -1;) {
        switch (c) {
            case 'i': device = optarg; ++sources; break;
            case 'r': file = optarg; ++sources; break;
            case 'd': prefix = optarg; break;
            case 's': speak = true; break;
            case 'w': wavPath = optarg; break;
            case 'h': PrintWatchUsage(stdout); return kExitOk;
            default: PrintWatchUsage(stderr); return kExitUsage;
        }
    }
    if (optind != argc) {
        std::fprintf(stderr, "belvox-cli watch: unexpected argument '%s'\n", argv[optind]);
        return kExitUsage;
    }
    if (sources != 1) {
        std::fprintf(stderr, "belvox-cli watch: give exactly one of -i NAME or -r FILE\n");
        PrintWatchUsage(stderr);
        return kExitUsage;
    }
    if (speak && !wavPath.empty()) {
        std::fprintf(stderr, "belvox-cli watch: give --speak or --wav FILE, not both\n");
        return kExitUsage;
    }

    // The voice, when asked for: on the sound device, or into memory for the WAV file.
    CMemorySpeechSink* recording = nullptr;
    std::unique_ptr<CSpeechVoice> voice;
    // A voice is made only for --speak or --wav. For --wav it gets a memory sink, and recording
    // keeps a raw pointer to it so the samples can be read once the capture ends. For --speak the
    // sink is left empty.
    if (speak || !wavPath.empty()) {
        std::unique_ptr<ISpeechSink> sink;
        if (!wavPath.empty()) {
            auto memory = std::make_unique<CMemorySpeechSink>();
            recording = memory.get();
            sink = std::move(memory);
        }
        voice = std::make_unique<CSpeechVoice>(std::move(sink));
        if (!voice->IsReady()) {
            std::fprintf(stderr, "belvox-cli watch: %s\n", voice->ErrorText().c_str());
            return kExitCaptureFailed;
        }
    }
    // The announcer reads PREFIX's phone book path. It is built before the capture opens, and the
    // sink holds a reference to it.
    CAnnouncer announcer(CDataFiles(prefix).PhoneBookPath(), voice.get());

    OpenResult opened;
    if (!file.empty()) {
        opened = OpenCaptureFile(file);
    } else {
        // The netmask comes from the listed interface whose name matches and that reports one; if
        // several match, the last one wins. Otherwise DefaultNetmask() is used.
        std::uint32_t netmask = DefaultNetmask();
        for (const auto& entry : ListCaptureInterfaces().entries) {
            if (entry.name == device && entry.netmask) netmask = *entry.netmask;
        }
        opened = OpenLiveCapture(device, netmask);
    }
    if (opened.error) {
        PrintError(*opened.error);
        return kExitCaptureFailed;
    }

    // SIGINT and SIGTERM arrive through a descriptor; the capture thread
    // inherits the blocked mask, so it never sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The signals are blocked before signalfd is created and before the thread starts, so they
    // wait on the descriptor instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
    const int endFd = eventfd(0, EFD_CLOEXEC);
    if (signalFd < 0 || endFd < 0) {
        std::perror("belvox-cli: signalfd/eventfd");
        return kExitCaptureFailed;
    }

    // The sink refers to announcer, which lives on this stack frame, so the thread must end before
    // RunWatch returns. That is why a thread that does not end leads to _exit.
    auto thread = CSniffThread::Start(std::move(opened.source), std::make_shared<CPrintingSink>(endFd, announcer));
    if (!thread) {
        std::fprintf(stderr, "belvox-cli: cannot start the capture thread\n");
        return kExitCaptureFailed;
    }
    // poll waits with no timeout for a signal or the end of the capture, and retries only when
    // interrupted.
    pollfd fds[2] = {{signalFd, POLLIN, 0}, {endFd, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    // Only a signal leads to RequestStop. A capture that ended on its own, such as a file read to
    // the end, is just waited for.
    const bool signalled = (fds[0].revents & POLLIN) != 0;
    if (signalled) thread->RequestStop();
    // _exit skips destructors, so nothing the still-running thread uses is destroyed. stdout is
    // flushed by hand because _exit does not flush stdio.
    if (!thread->WaitForEnd(std::chrono::seconds(5))) {
        std::fprintf(stderr, "belvox-cli: the capture thread did not end\n");
        std::fflush(stdout);
        _exit(kExitCaptureFailed);
    }
    // With --wav, synthesis is awaited and the file is written even after a signal. A write
    // failure is reported with errno's text.
    if (recording != nullptr) {
        voice->WaitUntilDone();  // synthesis into memory: quick
        if (!WriteWavFile(wavPath, recording->Samples(), recording->SampleRate())) {
            std::fprintf(stderr, "belvox-cli watch: cannot write '%s': %s\n", wavPath.c_str(), std::strerror(errno));
            return kExitCaptureFailed;
        }
    } else if (voice && !signalled) {
        // The file is read through: let every call be heard. A signal may
        // end the wait now (and the program with it).
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
        voice->WaitUntilDone();
    }
    // A read error is reported only after the speech output has been handled, and it gives exit
    // status 1.
    if (thread->EndReason() == SniffEnd::ReadError) {
        std::fprintf(stderr, "belvox-cli: capture ended: %s\n", thread->ReadError().c_str());
        return kExitCaptureFailed;
    }
    return kExitOk;
}

// These namespace-scope objects register the two commands during static initialization.
const CliRegistration kInterfaces({"interfaces", "list the capture interfaces", RunInterfaces});
const CliRegistration kWatch({"watch", "print incoming calls seen on a device or in a file",
                              RunWatch});

}  // namespace
