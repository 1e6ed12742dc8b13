/*
 * Opens libpcap sources, either live devices or saved files, and runs one reader thread per source
 * that passes each frame through DetectRinging and hands every notice to a sink. CaptureOpener
 * checks the link type and compiles the 'ip and udp' filter; a live source has that filter
 * installed and is switched to non-blocking mode, while a file is filtered one frame at a time.
 * Start moves the source and sink into a Shared block that the thread and the CSniffThread own
 * jointly. When the thread ends it releases both, records the reason and the counts under the
 * mutex, and wakes any waiters.
 */
#include "detect/SniffThread.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>

#include "detect/RingingDetector.h"

namespace {

constexpr char kFilter[] = "ip and udp";
constexpr std::size_t kLabelLimit = 259;

// Cuts `text` to `limit` bytes without splitting a UTF-8 character.
void CutLabel(std::string& text, std::size_t limit) {
    if (text.size() <= limit) return;
    // Steps back at most three bytes while the byte at the cut continues a character. For example,
    // with limit 259 and a two-byte character starting at 258, the text is cut to 258.
    std::size_t cut = limit;
    auto continuation = [&](std::size_t i) {
        return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    };
    while (cut > 0 && limit - cut < 3 && continuation(cut)) --cut;
    // No lead byte close enough: not UTF-8 here, so a plain cut is as good.
    if (continuation(cut)) cut = limit;
    text.resize(cut);
}

// Every opening failure uses this one message naming the device or file; libpcap's own text goes
// into detail.
CaptureError OpenFailure(const std::string& name, std::string detail) {
    return {"Unable to open the adapter. " + name + " is not supported by WinPcap", "Error",
            MessageIcon::Warning, std::move(detail)};
}

}  // namespace

// Used for files and for interfaces without an IPv4 netmask; it is in network byte order, like the
// netmasks taken from enumeration.
std::uint32_t DefaultNetmask() {
    return htonl(0xFFFFFF00u);
}

// Opening steps shared by devices and files; a friend of CCaptureSource.
struct CaptureOpener {
    // Ownership is taken at once, so every later failure path closes the handle through the
    // source's destructor.
    static std::unique_ptr<CCaptureSource> Wrap(pcap_t* handle, bool file) {
        return std::unique_ptr<CCaptureSource>(new CCaptureSource(handle, file));
    }
    // The Ethernet check and the filter, in this order.
    static std::optional<CaptureError> Prepare(CCaptureSource& source, std::uint32_t netmask) {
        pcap_t* p = source.m_pHandle;
        // DetectRinging reads fixed Ethernet offsets, so any other link type is refused.
        if (pcap_datalink(p) != DLT_EN10MB) {
            return CaptureError{
                "This program works only on Ethernet networks", "Error", MessageIcon::Error, {}};
        }
        if (pcap_compile(p, &source.m_Filter, kFilter, 1, netmask) < 0) {
            return CaptureError{"Unable to compile the packet filter. Check the syntax.",
                                "WinPcap Error", MessageIcon::Warning, pcap_geterr(p)};
        }
        // Set straight after a successful compile, so the destructor frees the program even when
        // installing it then fails.
        source.m_bFilterCompiled = true;
        // A file is filtered frame by frame instead, so that every frame counts.
        if (!source.m_bFile && pcap_setfilter(p, &source.m_Filter) < 0) {
            return CaptureError{"Error setting the filter.", "WinPcap Error", MessageIcon::Error,
                                pcap_geterr(p)};
        }
        return std::nullopt;
    }
};

CCaptureSource::~CCaptureSource() {
    if (m_bFilterCompiled) pcap_freecode(&m_Filter);
    if (m_pHandle) pcap_close(m_pHandle);
}

InterfaceListResult ListCaptureInterfaces() {
    InterfaceListResult result;
    char errbuf[PCAP_ERRBUF_SIZE] = "";
    pcap_if_t* all = nullptr;
    // On failure the list stays empty; the message text ends with a newline.
    if (pcap_findalldevs(&all, errbuf) == -1) {
        result.error = CaptureError{std::string("Error in pcap_findalldevs: ") + errbuf + "\n",
                                    "",
                                    MessageIcon::Exclamation,
                                    {}};
        return result;
    }
    for (pcap_if_t* d = all; d; d = d->next) {
        InterfaceEntry entry;
        entry.name = d->name;
        entry.label =
            entry.name + " - " + (d->description ? d->description : "No description available");
        CutLabel(entry.label, kLabelLimit);
        // Only the first address counts, and only an IPv4 netmask has the
        // 32 bits the filter compiler takes.
        if (d->addresses && d->addresses->netmask && d->addresses->netmask->sa_family == AF_INET) {
            // Copying into a local sockaddr_in reads the mask without accessing it through the
            // generic sockaddr pointer.
            sockaddr_in mask;
            std::memcpy(&mask, d->addresses->netmask, sizeof mask);
            // s_addr stays in network byte order, the order pcap_compile takes.
            entry.netmask = mask.sin_addr.s_addr;
        }
        result.entries.push_back(std::move(entry));
    }
    pcap_freealldevs(all);
    return result;
}

OpenResult OpenLiveCapture(const std::string& device, std::uint32_t netmask) {
    OpenResult result;
    char errbuf[PCAP_ERRBUF_SIZE] = "";
    // The handle is only created here; the options below take effect only when they are set before
    // pcap_activate.
    pcap_t* p = pcap_create(device.c_str(), errbuf);
    if (!p) {
        result.error = OpenFailure(device, errbuf);
        return result;
    }
    auto source = CaptureOpener::Wrap(p, false);
    pcap_set_snaplen(p, kSnapLength);
    pcap_set_promisc(p, 1);
    pcap_set_timeout(p, kDeliveryMs);
    pcap_set_buffer_size(p, kCaptureBufferBytes);
    // Only negative statuses fail; positive warning statuses are accepted.
    const int status = pcap_activate(p);
    if (status < 0) {
        std::string detail = pcap_geterr(p);
        // libpcap's error text can be empty after a failed activation, so the text for the status
        // code is used instead.
        if (detail.empty()) detail = pcap_statustostr(status);
        result.error = OpenFailure(device, std::move(detail));
        return result;
    }
    if (auto error = CaptureOpener::Prepare(*source, netmask)) {
        result.error = std::move(error);
        return result;
    }
    // The thread polls the descriptor and reads what is there without waiting.
    if (pcap_setnonblock(p, 1, errbuf) < 0 || pcap_get_selectable_fd(p) < 0) {
        // errbuf stays empty when only the selectable descriptor is missing.
        result.error = OpenFailure(device, errbuf[0] ? errbuf : "no selectable descriptor");
        return result;
    }
    result.source = std::move(source);
    return result;
}

OpenResult OpenCaptureFile(const std::string& path) {
    OpenResult result;
    char errbuf[PCAP_ERRBUF_SIZE] = "";
    pcap_t* p = pcap_open_offline(path.c_str(), errbuf);
    if (!p) {
        result.error = OpenFailure(path, errbuf);
        return result;
    }
    auto source = CaptureOpener::Wrap(p, true);
    if (auto error = CaptureOpener::Prepare(*source, DefaultNetmask())) {
        result.error = std::move(error);
        return result;
    }
    result.source = std::move(source);
    return result;
}

// ---------------------------------------------------------------------------

// What the thread and its owner share. The thread holds its own reference,
// so an owner that stops waiting can go away safely.
struct CSniffThread::Shared {
    // Reset by Run once reading stops, so the handle is closed on the thread even after the owner
    // has gone.
    std::unique_ptr<CCaptureSource> source;
    std::shared_ptr<ICaptureSink> sink;
    // An eventfd that RequestStop writes to; it is polled beside the capture descriptor.
    int wakeFd = -1;
    std::atomic<bool> stop{false};
    // Written only by the thread; FramesSoFar and Counts read it without the mutex.
    std::atomic<std::uint64_t> frames{0};

    // Guards ended, reason, readError and counts, which are published together once, at the end.
    mutable std::mutex mutex;
    std::condition_variable endedCv;
    bool ended = false;
    SniffEnd reason = SniffEnd::Running;
    std::string readError;
    SniffCounts counts;

    ~Shared() {
        if (wakeFd >= 0) close(wakeFd);
    }

    void Deliver(const pcap_pkthdr* header, const u_char* frame, std::uint64_t number) {
        if (auto notice = DetectRinging(frame, header->caplen)) {
            sink->OnFrameNotice(number, std::move(notice));
        }
    }

    static void OnLiveFrame(u_char* user, const pcap_pkthdr* header, const u_char* frame) {
        auto* self = reinterpret_cast<Shared*>(user);
        // Only this thread writes the counter, so a relaxed load and store stand in for an
        // increment; the first frame gets number 1.
        const std::uint64_t number = self->frames.load(std::memory_order_relaxed) + 1;
        self->frames.store(number, std::memory_order_relaxed);
        self->Deliver(header, frame, number);
        // A stop during a burst takes effect after this frame.
        if (self->stop.load(std::memory_order_relaxed)) pcap_breakloop(self->source->Handle());
    }

    void RunLive(std::string& error, SniffEnd& reason) {
        pcap_t* p = source->Handle();
        // Only the capture descriptor's events decide whether to read; the wake descriptor exists
        // only to make poll return.
        pollfd fds[2] = {{pcap_get_selectable_fd(p), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        while (!stop.load()) {
            const int ready = poll(fds, 2, kReadTimeoutMs);
            if (ready < 0) {
                if (errno == EINTR) continue;
                error = std::string("poll: ") + std::strerror(errno);
                reason = SniffEnd::ReadError;
                return;
            }
            // A stop that woke poll ends the loop before anything is read.
            if (stop.load()) break;
            const short events = fds[0].revents;
            // Zero means a timeout or a wake-up only, so there is nothing to read.
            if (events == 0) continue;
            // A count of -1 reads every frame libpcap has buffered; OnLiveFrame may break off
            // early when a stop is requested.
            const int n =
                pcap_dispatch(p, -1, &Shared::OnLiveFrame, reinterpret_cast<u_char*>(this));
            if (n == PCAP_ERROR) {
                error = pcap_geterr(p);
                reason = SniffEnd::ReadError;
                return;
            }
            if (n == 0 && (events & (POLLERR | POLLHUP | POLLNVAL))) {
                // The descriptor reports a failure that libpcap did not turn
                // into an error: the device is gone or broken.
                error = "capture descriptor reported an error";
                reason = SniffEnd::ReadError;
                return;
            }
        }
        reason = SniffEnd::Stopped;
    }

    void RunFile(std::string& error, SniffEnd& reason) {
        pcap_t* p = source->Handle();
        const bpf_program& filter = source->Filter();
        pcap_pkthdr* header = nullptr;
        const u_char* frame = nullptr;
        while (!stop.load(std::memory_order_relaxed)) {
            const int r = pcap_next_ex(p, &header, &frame);
            // For a file, PCAP_ERROR_BREAK from pcap_next_ex marks the end of the file.
            if (r == PCAP_ERROR_BREAK) {
                reason = SniffEnd::EndOfFile;
                return;
            }
            if (r < 0) {
                error = pcap_geterr(p);
                reason = SniffEnd::ReadError;
                return;
            }
            // Every frame read is numbered, whether or not it passes the filter, so numbers match
            // positions in the file; e.g. a notice from the fifth frame carries 5 even when frames
            // 1 to 4 were not UDP.
            const std::uint64_t number = frames.load(std::memory_order_relaxed) + 1;
            frames.store(number, std::memory_order_relaxed);
            if (r > 0 && frame && pcap_offline_filter(&filter, header, frame)) {
                Deliver(header, frame, number);
            }
        }
        reason = SniffEnd::Stopped;
    }

    void Run() {
        std::string error;
        SniffEnd why = SniffEnd::Stopped;
        if (source->IsFile()) {
            RunFile(error, why);
        } else {
            RunLive(error, why);
        }
        SniffCounts finalCounts;
        finalCounts.frames = frames.load();
        pcap_stat stats{};
        // Device statistics exist only for a live capture; a file leaves those counts at their
        // defaults.
        if (!source->IsFile() && pcap_stats(source->Handle(), &stats) == 0) {
            finalCounts.received = stats.ps_recv;
            finalCounts.dropped = stats.ps_drop;
            finalCounts.ifDropped = stats.ps_ifdrop;
        }
        // Nothing reads the handle any more: release it with its filter.
        source.reset();
        // The sink is called before ended is set, so a waiter that sees the end knows the sink has
        // had its last call.
        sink->OnCaptureEnded();
        // Dropping the sink here frees it even when the owner has already gone.
        sink.reset();
        std::lock_guard lock(mutex);
        reason = why;
        readError = std::move(error);
        counts = finalCounts;
        ended = true;
        endedCv.notify_all();
    }
};

std::unique_ptr<CSniffThread> CSniffThread::Start(std::unique_ptr<CCaptureSource> source,
                                                  std::shared_ptr<ICaptureSink> sink) {
    if (!source || !sink) return nullptr;
    auto shared = std::make_shared<Shared>();
    // Created before the thread starts, so RequestStop always has a descriptor to write to; if
    // creation fails, nothing has started.
    shared->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (shared->wakeFd < 0) return nullptr;
    shared->source = std::move(source);
    shared->sink = std::move(sink);
    try {
        // The lambda holds its own copy of shared, which keeps the block alive until Run returns.
        std::thread thread([shared] { shared->Run(); });
        return std::unique_ptr<CSniffThread>(new CSniffThread(shared, std::move(thread)));
    } catch (const std::system_error&) {
        return nullptr;
    }
}

CSniffThread::CSniffThread(std::shared_ptr<Shared> shared, std::thread thread)
    : m_pShared(std::move(shared)), m_Thread(std::move(thread)) {}

CSniffThread::~CSniffThread() {
    // Stopping first makes a detached thread end soon.
    RequestStop();
    if (!m_Thread.joinable()) return;
    if (HasEnded()) {
        m_Thread.join();  // only its last few instructions are left
    } else {
        m_Thread.detach();  // it keeps what it uses alive and ends by itself
    }
}

void CSniffThread::RequestStop() {
    // The flag is set before the write, so a poll that the write wakes sees it.
    m_pShared->stop.store(true);
    const std::uint64_t one = 1;
    // A full counter (never in practice) still leaves the descriptor readable.
    [[maybe_unused]] ssize_t n = write(m_pShared->wakeFd, &one, sizeof one);
}

bool CSniffThread::WaitForEnd(std::chrono::milliseconds bound) {
    std::unique_lock lock(m_pShared->mutex);
    // Returns true at once when the thread has already ended; the predicate also absorbs spurious
    // wake-ups.
    return m_pShared->endedCv.wait_for(lock, bound, [this] { return m_pShared->ended; });
}

bool CSniffThread::HasEnded() const {
    std::lock_guard lock(m_pShared->mutex);
    return m_pShared->ended;
}

SniffEnd CSniffThread::EndReason() const {
    std::lock_guard lock(m_pShared->mutex);
    return m_pShared->ended ? m_pShared->reason : SniffEnd::Running;
}

std::string CSniffThread::ReadError() const {
    std::lock_guard lock(m_pShared->mutex);
    return m_pShared->readError;
}

SniffCounts CSniffThread::Counts() const {
    std::lock_guard lock(m_pShared->mutex);
    SniffCounts c = m_pShared->counts;
    // Until the end, counts holds its defaults, so only the live frame total is filled in.
    if (!m_pShared->ended) c.frames = m_pShared->frames.load();
    return c;
}

std::uint64_t CSniffThread::FramesSoFar() const {
    return m_pShared->frames.load();
}
