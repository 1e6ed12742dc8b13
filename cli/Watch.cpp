// belvox-cli interfaces / watch: the capture side from the command line.

#include <getopt.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "detect/SniffThread.h"

namespace {

// One output line per notice: tab-separated fields, newline-terminated.
// Every field of a line is made here and nowhere else.
std::string FormatWatchLine(std::uint64_t frameNumber, const CallNotice& notice) {
    const std::vector<std::string> fields = {
        std::to_string(frameNumber),
        EscapeField(notice.szCaller),
        std::string(notice.szFromIP) + ":" + std::to_string(notice.nFromPort),
        std::string(notice.szToIP) + ":" + std::to_string(notice.nToPort),
    };
    std::string line;
    for (const auto& field : fields) {
        if (!line.empty()) line += '\t';
        line += field;
    }
    line += '\n';
    return line;
}

void PrintError(const CaptureError& error) {
    std::string text = error.text;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (!error.detail.empty()) text += ": " + error.detail;
    std::fprintf(stderr, "belvox-cli: %s\n", text.c_str());
}

class CPrintingSink final : public ICaptureSink {
public:
    explicit CPrintingSink(int endFd) : m_nEndFd(endFd) {}
    void OnNotice(std::unique_ptr<CallNotice> notice) override { OnFrameNotice(0, std::move(notice)); }
    void OnFrameNotice(std::uint64_t frameNumber, std::unique_ptr<CallNotice> notice) override {
        const std::string line = FormatWatchLine(frameNumber, *notice);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
    void OnCaptureEnded() override {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(m_nEndFd, &one, sizeof one);
    }

private:
    int m_nEndFd;
};

int RunInterfaces(int argc, char** argv) {
    static const option kOptions[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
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
    if (list.entries.empty()) {
        std::fprintf(stderr, "belvox-cli: No interfaces found! Make sure WinPcap is installed.\n");
        return kExitCaptureFailed;
    }
    for (const auto& entry : list.entries) std::printf("%s\n", entry.label.c_str());
    return kExitOk;
}

void PrintWatchUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: belvox-cli watch -i NAME\n"
                 "       belvox-cli watch -r FILE\n"
                 "Prints one line per incoming call (SIP 180 Ringing) seen on a device or in a\n"
                 "pcap/pcapng file: frame number, caller, calling side IP:port, ringing side\n"
                 "IP:port, separated by tabs. A live watch runs until SIGINT or SIGTERM.\n\n"
                 "  -i, --interface NAME   capture live on device NAME\n"
                 "  -r, --read FILE        read frames from FILE\n"
                 "  -h, --help             show this help\n");
}

int RunWatch(int argc, char** argv) {
    static const option kOptions[] = {{"interface", required_argument, nullptr, 'i'},
                                      {"read", required_argument, nullptr, 'r'},
                                      {"help", no_argument, nullptr, 'h'},
                                      {nullptr, 0, nullptr, 0}};
    std::string device;
    std::string file;
    int sources = 0;
    optind = 1;
    for (int c; (c = getopt_long(argc, argv, "i:r:h", kOptions, nullptr)) != -1;) {
        switch (c) {
            case 'i': device = optarg; ++sources; break;
            case 'r': file = optarg; ++sources; break;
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

    OpenResult opened;
    if (!file.empty()) {
        opened = OpenCaptureFile(file);
    } else {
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
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
    const int endFd = eventfd(0, EFD_CLOEXEC);
    if (signalFd < 0 || endFd < 0) {
        std::perror("belvox-cli: signalfd/eventfd");
        return kExitCaptureFailed;
    }

    auto thread = CSniffThread::Start(std::move(opened.source), std::make_shared<CPrintingSink>(endFd));
    if (!thread) {
        std::fprintf(stderr, "belvox-cli: cannot start the capture thread\n");
        return kExitCaptureFailed;
    }
    pollfd fds[2] = {{signalFd, POLLIN, 0}, {endFd, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    if (fds[0].revents & POLLIN) thread->RequestStop();
    if (!thread->WaitForEnd(std::chrono::seconds(5))) {
        std::fprintf(stderr, "belvox-cli: the capture thread did not end\n");
        std::fflush(stdout);
        _exit(kExitCaptureFailed);
    }
    if (thread->EndReason() == SniffEnd::ReadError) {
        std::fprintf(stderr, "belvox-cli: capture ended: %s\n", thread->ReadError().c_str());
        return kExitCaptureFailed;
    }
    return kExitOk;
}

const CliRegistration kInterfaces({"interfaces", "list the capture interfaces", RunInterfaces});
const CliRegistration kWatch({"watch", "print incoming calls seen on a device or in a file",
                              RunWatch});

}  // namespace
