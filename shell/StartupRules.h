#pragma once
// Start-up rules of the desktop program that do not need Qt.

#include <string>
#include <string_view>

// The process command line as one text: the arguments joined by single
// spaces, program path first.
std::string JoinCommandLine(int argc, const char* const* argv);

// Start-minimised mode: lower-case the line (A-Z only), search from its last
// backslash (included) to the end, or from its last "/" when it holds no
// backslash, or the whole line when it holds neither; on when "-m" occurs in
// that region, or failing that "/m".
bool IsStartMinimised(std::string_view commandLine);

// The capture state texts and the Stop button's captions.
inline constexpr const char* kStatusNotRunning = "VOIP Sniffer not running.";
inline constexpr const char* kStatusRunning = "VOIP Sniffer is Running...";
inline constexpr const char* kStatusStopping = "VOIP Sniffer thread is stopping...";
inline constexpr const char* kStopCaption = "S&top";
inline constexpr const char* kStoppingCaption = "Stopping...";
inline constexpr const char* kNoInterfacesText =
    "No interfaces found! Make sure WinPcap is installed.";
inline constexpr const char* kSpeakAutoStart = "Auto start in 30 seconds";
inline constexpr const char* kSpeakRunning = "Program is now Running";

// What the capture controls of the main window show. Transitions follow the
// window's capture state: Idle -> Running (start succeeded), Running ->
// Stopping (stop pressed), Running/Stopping -> Idle (the capture thread
// ended). The Stop button keeps whatever enabled state and caption the last
// transition that touched it left, so a capture that ended by itself leaves
// Stop enabled, and a start after a Stop press in that state shows
// "Stopping..." on an enabled Stop until the next end of capture.
struct CaptureControls {
    bool startEnabled = true;
    bool chooserEnabled = true;
    bool stopEnabled = false;
    std::string stopCaption = kStopCaption;
    std::string status = kStatusNotRunning;

    // The chooser found no interface: chooser and Start are off for good.
    void NoInterfaces() { startEnabled = chooserEnabled = false; }
    void Started() {
        status = kStatusRunning;
        stopEnabled = true;
        startEnabled = chooserEnabled = false;
    }
    void StopRequested() {
        stopEnabled = false;
        stopCaption = kStoppingCaption;
        status = kStatusStopping;
    }
    void Ended() {
        startEnabled = chooserEnabled = true;
        stopCaption = kStopCaption;
        status = kStatusNotRunning;
    }
};
