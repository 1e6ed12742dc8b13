#pragma once
// libpcap side of capture: opening a device or a file with the Ethernet check
// and the "ip and udp" filter, and the capture thread CSniffThread.

#include <pcap/pcap.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "detect/Capture.h"

// An opened capture with its compiled filter, ready to be read. Owns both;
// releasing it closes the handle and frees the filter program.
class CCaptureSource {
public:
    ~CCaptureSource();
    CCaptureSource(const CCaptureSource&) = delete;
    CCaptureSource& operator=(const CCaptureSource&) = delete;

    pcap_t* Handle() const { return m_pHandle; }
    // A file: the filter is applied per frame, so that every frame of the
    // file is counted, also those the filter drops.
    bool IsFile() const { return m_bFile; }
    const bpf_program& Filter() const { return m_Filter; }

private:
    friend struct CaptureOpener;
    CCaptureSource(pcap_t* handle, bool file) : m_pHandle(handle), m_bFile(file) {}
    pcap_t* m_pHandle;
    bool m_bFile;
    bool m_bFilterCompiled = false;
    bpf_program m_Filter{};
};

struct OpenResult {
    std::unique_ptr<CCaptureSource> source;  // set on success
    std::optional<CaptureError> error;       // set on failure
};

// Live capture sizes: whole frames, promiscuous, and frames handed over
// within a millisecond. libpcap's immediate mode would hand over each frame at
// once, but it gives every frame a ring slot of the interface's largest frame
// (64 KiB on loopback), so even a large buffer holds only a few thousand
// frames and a short stall drops frames. Blocks of packed frames retired after
// kDeliveryMs keep the delay well below what a listener notices and hold far
// more frames in the same memory. The thread waits on the descriptor with
// kReadTimeoutMs; an idle interface wakes it only then.
inline constexpr int kSnapLength = 65536;
inline constexpr int kReadTimeoutMs = 1000;
inline constexpr int kDeliveryMs = 1;
inline constexpr int kCaptureBufferBytes = 16 * 1024 * 1024;
// Netmask for the filter compiler when the device has no IPv4 netmask:
// 255.255.255.0, network byte order.
std::uint32_t DefaultNetmask();

// The interface chooser's entries, in libpcap's order.
InterfaceListResult ListCaptureInterfaces();
// Opens a device for live capture; `netmask` in network byte order.
OpenResult OpenLiveCapture(const std::string& device, std::uint32_t netmask);
// Opens a pcap or pcapng file with the same checks and filter.
OpenResult OpenCaptureFile(const std::string& path);

// Why a capture thread ended.
enum class SniffEnd { Running, Stopped, ReadError, EndOfFile };

// Figures of an ended capture thread.
struct SniffCounts {
    std::uint64_t frames = 0;    // frames delivered (live) or read (file)
    std::uint32_t received = 0;  // libpcap's statistics of a live capture
    std::uint32_t dropped = 0;
    std::uint32_t ifDropped = 0;
};

// The capture thread: reads frames from one source and hands each to the
// ringing detector; notices and the end go to the sink. A stop request wakes
// it at once through a descriptor it polls beside libpcap's.
class CSniffThread {
public:
    // Starts the thread; null when it cannot be created (the source is then
    // released).
    static std::unique_ptr<CSniffThread> Start(std::unique_ptr<CCaptureSource> source,
                                               std::shared_ptr<ICaptureSink> sink);
    // Asks for a stop; joins a thread that has ended, and leaves one that has
    // not to end by itself (it owns what it still uses).
    ~CSniffThread();
    CSniffThread(const CSniffThread&) = delete;
    CSniffThread& operator=(const CSniffThread&) = delete;

    // Any thread, any state, any number of times.
    void RequestStop();
    // True when the thread has ended within `bound`.
    bool WaitForEnd(std::chrono::milliseconds bound);
    bool HasEnded() const;
    // Valid once the thread has ended.
    SniffEnd EndReason() const;
    std::string ReadError() const;
    SniffCounts Counts() const;
    // Frames so far; readable while running.
    std::uint64_t FramesSoFar() const;

    struct Shared;

private:
    CSniffThread(std::shared_ptr<Shared> shared, std::thread thread);
    std::shared_ptr<Shared> m_pShared;
    std::thread m_Thread;
};
