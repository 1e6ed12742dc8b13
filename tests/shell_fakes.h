#pragma once
// Fakes for the main window's tests: a capture back-end whose thread is
// simulated (or real, for the tear-down bound), and a voice that records.

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "announce/SpeechVoice.h"
#include "detect/Capture.h"

class CFakeVoice final : public ISpeechVoice {
public:
    explicit CFakeVoice(std::shared_ptr<std::vector<std::string>> log) : m_pLog(std::move(log)) {}
    void Speak(std::string_view text) override { m_pLog->emplace_back(text); }

private:
    std::shared_ptr<std::vector<std::string>> m_pLog;
};

// Shared state the test keeps after the back-end moved into the window.
struct FakeCaptureState {
    std::vector<InterfaceEntry> entries;
    std::optional<CaptureError> listError;
    std::map<std::size_t, CaptureError> openErrors;
    bool startThreadFails = false;
    // A thread that ignores stop requests (the tear-down must not hang on it).
    bool hangs = false;

    std::vector<std::size_t> opened;
    int threadsStarted = 0;
    int stopRequests = 0;
    std::vector<std::chrono::milliseconds> waits;
    std::shared_ptr<ICaptureSink> sink;  // of the last started thread
    std::atomic<bool> releaseHangingThread{false};
};

class CFakeCaptureBackend final : public ICaptureBackend {
public:
    explicit CFakeCaptureBackend(std::shared_ptr<FakeCaptureState> state) : m_p(std::move(state)) {}
    ~CFakeCaptureBackend() override {
        if (m_Thread.joinable()) {
            m_p->releaseHangingThread = true;
            m_Thread.join();
        }
    }

    InterfaceListResult ListInterfaces() override {
        InterfaceListResult r;
        if (m_p->listError)
            r.error = m_p->listError;
        else
            r.entries = m_p->entries;
        return r;
    }
    std::optional<CaptureError> Open(std::size_t index) override {
        m_p->opened.push_back(index);
        auto it = m_p->openErrors.find(index);
        if (it != m_p->openErrors.end()) return it->second;
        if (index >= m_p->entries.size()) return CaptureError{};
        m_bOpened = true;
        return std::nullopt;
    }
    bool StartThread(std::shared_ptr<ICaptureSink> sink) override {
        if (!m_bOpened || m_p->startThreadFails) return false;
        m_bOpened = false;
        ++m_p->threadsStarted;
        m_p->sink = sink;
        m_bRunning = true;
        if (m_p->hangs) {
            // A real thread that only ends when the test lets it, and then
            // still reports a notice and its end through the sink.
            auto state = m_p;
            m_Thread = std::thread([state, sink] {
                while (!state->releaseHangingThread)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                auto notice = std::make_unique<CallNotice>();
                sink->OnNotice(std::move(notice));
                sink->OnCaptureEnded();
            });
        }
        return true;
    }
    void RequestStop() override { ++m_p->stopRequests; }
    bool WaitForEnd(std::chrono::milliseconds bound) override {
        m_p->waits.push_back(bound);
        if (!m_p->hangs) return true;
        std::this_thread::sleep_for(bound);
        return false;
    }

private:
    std::shared_ptr<FakeCaptureState> m_p;
    bool m_bOpened = false;
    bool m_bRunning = false;
    std::thread m_Thread;
};
