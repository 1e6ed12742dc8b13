#pragma once
// The application: single copy, then the main window until "Exit" (or
// SIGTERM / SIGINT, which take the same way out).

#include <string>

class CAnnouncerApp {
public:
    // Runs the program; returns the process's exit status. The QApplication
    // must exist. `commandLine`: the arguments as the process got them,
    // joined by spaces (taken before Qt removes its own options).
    int InitInstance(const std::string& commandLine);
};
