// The desktop program's capture back-end over libpcap and CSniffThread.

#include "detect/Capture.h"
#include "detect/SniffThread.h"

namespace {

class CPcapCaptureBackend final : public ICaptureBackend {
public:
    InterfaceListResult ListInterfaces() override {
        InterfaceListResult result = ListCaptureInterfaces();
        m_Entries = result.entries;
        return result;
    }

    std::optional<CaptureError> Open(std::size_t index) override {
        // A handle opened before and never handed to a thread is not read again.
        m_pOpened.reset();
        if (index >= m_Entries.size()) return CaptureError{};
        const InterfaceEntry& entry = m_Entries[index];
        OpenResult opened = OpenLiveCapture(entry.name, entry.netmask.value_or(DefaultNetmask()));
        if (opened.error) return opened.error;
        m_pOpened = std::move(opened.source);
        return std::nullopt;
    }

    bool StartThread(std::shared_ptr<ICaptureSink> sink) override {
        if (!m_pOpened || !sink) return false;
        if (m_pThread) {
            if (!m_pThread->HasEnded()) return false;
            m_pThread.reset();
        }
        m_pThread = CSniffThread::Start(std::move(m_pOpened), std::move(sink));
        return m_pThread != nullptr;
    }

    void RequestStop() override {
        if (m_pThread) m_pThread->RequestStop();
    }

    bool WaitForEnd(std::chrono::milliseconds bound) override {
        if (!m_pThread) return true;
        if (!m_pThread->WaitForEnd(bound)) return false;
        m_pThread.reset();  // ended: let go of what is left of it at once
        return true;
    }

private:
    std::vector<InterfaceEntry> m_Entries;
    std::unique_ptr<CCaptureSource> m_pOpened;
    std::unique_ptr<CSniffThread> m_pThread;
};

}  // namespace

std::unique_ptr<ICaptureBackend> MakePcapCaptureBackend() {
    return std::make_unique<CPcapCaptureBackend>();
}
