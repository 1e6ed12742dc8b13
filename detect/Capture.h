#pragma once
// Capture interface as the main window and the command-line tool see it.
// The libpcap implementation lives in detect/; tests may substitute a fake.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "detect/CallNotice.h"

// Icon kind of a message box.
enum class MessageIcon { Exclamation, Warning, Error };

// A failure the user can act on: shown as a message box by the desktop
// program, printed by the command-line tool.
struct CaptureError {
    std::string text;     // exact message text; empty: fail silently (nothing to show)
    std::string caption;  // empty: the application's name
    MessageIcon icon = MessageIcon::Exclamation;
    std::string detail;  // libpcap's own explanation, when the message does not carry it
};

// One entry of the interface chooser, in libpcap's order.
struct InterfaceEntry {
    std::string name;   // device name handed to libpcap
    std::string label;  // "name - description" (or "No description available"), <= 259 chars
    std::optional<std::uint32_t> netmask;  // first address's IPv4 netmask, network byte order
};

struct InterfaceListResult {
    std::vector<InterfaceEntry> entries;
    std::optional<CaptureError> error;  // enumeration failed
};

// Receives what the capture thread produces. Called on the capture thread,
// never concurrently.
class ICaptureSink {
public:
    virtual ~ICaptureSink() = default;
    virtual void OnNotice(std::unique_ptr<CallNotice> notice) = 0;
    // The same notice with the number of the frame that carried it (1-based:
    // live, frames delivered since the start; from a file, the frame's number
    // in the file). Sinks that do not care keep the default.
    virtual void OnFrameNotice(std::uint64_t frameNumber, std::unique_ptr<CallNotice> notice) {
        (void)frameNumber;
        OnNotice(std::move(notice));
    }
    // The thread has ended (stop request, read error or end of file); called
    // once, last.
    virtual void OnCaptureEnded() = 0;
};

// The window's capture back-end: enumeration, opening, one capture thread.
// Used from one thread (the user-interface thread).
class ICaptureBackend {
public:
    virtual ~ICaptureBackend() = default;
    // Enumerates anew; the entries replace those of the previous call.
    virtual InterfaceListResult ListInterfaces() = 0;
    // Opens entry `index` of the last list with its checks and filter, in
    // this order: open, Ethernet check, filter compile, filter install. The
    // first failure is returned; an index outside the list fails with an
    // empty text (nothing to show). A handle opened but not handed to a
    // thread is released by the next Open or by the back-end's end.
    virtual std::optional<CaptureError> Open(std::size_t index) = 0;
    // Hands the handle of the last successful Open to a new capture thread.
    // False when there is no such handle, a thread still runs, or the thread
    // cannot be created. The sink is kept alive by the thread until it has
    // reported its end.
    virtual bool StartThread(std::shared_ptr<ICaptureSink> sink) = 0;
    // Asks a running thread to stop; it takes effect at once. Harmless in any
    // state and any number of times, also after the thread has ended.
    virtual void RequestStop() = 0;
    // Waits at most `bound` for the thread to end; true when none runs (any
    // more). A thread that outlives the back-end is left to end by itself.
    virtual bool WaitForEnd(std::chrono::milliseconds bound) = 0;
};

// The libpcap back-end.
std::unique_ptr<ICaptureBackend> MakePcapCaptureBackend();
