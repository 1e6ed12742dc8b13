#pragma once
// Capture interface as the main window and the command-line tool see it.
// The libpcap implementation lives in detect/; tests may substitute a fake.

#include <chrono>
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
    std::string text;     // exact message text
    std::string caption;  // empty: the application's name
    MessageIcon icon = MessageIcon::Exclamation;
    std::string detail;   // libpcap's own explanation, when the message does not carry it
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

// Receives what the capture thread produces. Called on the capture thread.
class ICaptureSink {
public:
    virtual ~ICaptureSink() = default;
    virtual void OnNotice(std::unique_ptr<CallNotice> notice) = 0;
    // The thread has ended (stop request or read error); called once, last.
    virtual void OnCaptureEnded() = 0;
};

// The window's capture back-end: enumeration, opening, one capture thread.
class ICaptureBackend {
public:
    virtual ~ICaptureBackend() = default;
    virtual InterfaceListResult ListInterfaces() = 0;
    // Opens entry `index` of the last list with its checks and filter.
    virtual std::optional<CaptureError> Open(std::size_t index) = 0;
    // Hands the handle of the last successful Open to a new capture thread.
    // The sink is kept alive by the thread until it has reported its end.
    virtual bool StartThread(std::shared_ptr<ICaptureSink> sink) = 0;
    // Asks a running thread to stop; harmless when none runs.
    virtual void RequestStop() = 0;
    // Waits at most `bound` for the thread to end; true when none runs.
    virtual bool WaitForEnd(std::chrono::milliseconds bound) = 0;
};

// The libpcap back-end.
std::unique_ptr<ICaptureBackend> MakePcapCaptureBackend();
