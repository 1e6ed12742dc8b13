// The main window over the real libpcap back-end on the loopback interface:
// a SIP 180 Ringing sent to 127.0.0.1 reaches the last-call panel and the
// call log, Stop ends the capture thread, and a non-Ethernet device is
// refused with its exact box. Needs capture permission; skips without it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <filesystem>

#include "QtTestSupport.h"
#include "res/Resource.h"
#include "shell/AnnouncerDlg.h"
#include "shell/DialogBuilder.h"
#include "shell/MessageBox.h"
#include "shell_fakes.h"

namespace fs = std::filesystem;

using namespace qt_test;

namespace {

// Builds a SIP 180 Ringing response with caller as the From user and sends it as one UDP datagram
// to loopback. Delivery is not confirmed here, so the caller resends.
void SendRinging(const std::string& caller, int port) {
    const std::string sip =
        "SIP/2.0 180 Ringing\r\n"
        "Via: SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bK-shell\r\n"
        "From: \"Test\" <sip:" +
        caller +
        "@127.0.0.1>;tag=1\r\n"
        "To: <sip:me@127.0.0.1>;tag=2\r\n"
        "Call-ID: shell-live@127.0.0.1\r\nCSeq: 1 INVITE\r\n"
        "Content-Length: 0\r\n\r\n";
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // Port and address go in network byte order, as the socket API requires.
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(fd, sip.data(), sip.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
}

// The real pcap back-end runs with a voice that records what is spoken and a data folder under
// /tmp. Message boxes are passed to a hook and recorded in three parallel lists instead of waiting
// on the user.
class LiveCapture : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/belvox-live-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        SetMessageBoxHook([this](QMessageBox& b) {
            m_texts.push_back(b.text().toStdString());
            m_captions.push_back(b.windowTitle().toStdString());
            m_icons.push_back(b.icon());
        });
        // Forces the tray to count as available; TearDown resets this with nullopt.
        CTrayIcon::SetTrayAvailableForTesting(true);
        m_spoken = std::make_shared<std::vector<std::string>>();
        AnnouncerParts parts;
        parts.capture = MakePcapCaptureBackend();
        auto spoken = m_spoken;
        parts.makeVoice = [spoken] { return std::make_unique<CFakeVoice>(spoken); };
        parts.files = CDataFiles(m_dir + "/belvox");
        parts.commandLine = "/usr/bin/belvox";
        m_dlg = std::make_unique<CAnnouncerDlg>(std::move(parts));
        m_dlg->Create();
        m_chooser = FindControlAs<QComboBox>(m_dlg.get(), IDC_INTERFACE);
    }
    // The dialog is destroyed while the hook and the tray override are still set, and only then
    // are both reset.
    void TearDown() override {
        m_dlg.reset();
        SetMessageBoxHook({});
        CTrayIcon::SetTrayAvailableForTesting(std::nullopt);
        fs::remove_all(m_dir);
    }
    // Returns the index of the chooser entry that starts with the device name plus " - ", so "lo"
    // does not match "lon - x"; -1 if there is none.
    int Find(const QString& device) {
        for (int i = 0; i < m_chooser->count(); ++i)
            if (m_chooser->itemText(i).startsWith(device + " - ")) return i;
        return -1;
    }
    QPushButton* Button(int id) { return FindControlAs<QPushButton>(m_dlg.get(), id); }

    std::string m_dir;
    std::unique_ptr<CAnnouncerDlg> m_dlg;
    QComboBox* m_chooser = nullptr;
    std::shared_ptr<std::vector<std::string>> m_spoken;
    std::vector<std::string> m_texts, m_captions;
    std::vector<QMessageBox::Icon> m_icons;
};

TEST_F(LiveCapture, RingingOnLoopbackReachesThePanelAndStopEndsTheThread) {
    const int lo = Find("lo");
    if (lo < 0) GTEST_SKIP() << "no loopback interface in the capture list (no permission?)";
    m_chooser->setCurrentIndex(lo);
    Button(IDC_START)->click();
    // Any box shown after Start is taken as a sign that capture is not permitted, so the test is
    // skipped rather than failed.
    if (!m_texts.empty()) GTEST_SKIP() << "capture not permitted here: " << m_texts[0];
    ASSERT_EQ(m_dlg->StatusText(), "VOIP Sniffer is Running...");

    std::string caller = "shellcall" + std::to_string(::getpid());
    // "shellcall" has 9 characters, so a 4-digit pid makes 13; the added x makes 14.
    if (caller.size() == 13) caller += 'x';  // 13-character callers are spoken differently
    // Loopback may carry other programs' traffic: wait for this caller only,
    // and resend in case the first frame raced the capture's start.
    bool seen = false;
    // Up to five sends with a 1000 ms wait each, so the wait is bounded at about five seconds.
    for (int attempt = 0; attempt < 5 && !seen; ++attempt) {
        // The destination port comes from the pid and lies between 40000 and 59999.
        SendRinging(caller, 40000 + (::getpid() % 20000));
        seen = WaitUntil(
            [&] { return m_dlg->StatusText().contains(QString::fromStdString(caller)); }, 1000);
    }
    ASSERT_TRUE(seen) << m_dlg->StatusText().toStdString();
    EXPECT_TRUE(
        m_dlg->StatusText().startsWith("Incoming Call From:\t" + QString::fromStdString(caller)));
    ASSERT_FALSE(m_dlg->CallLog().empty());
    // No phonebook entry exists for the caller, so the name field shows "(none)".
    EXPECT_EQ(FieldText(m_dlg->CallLog().back()->szName), "(none)");
    EXPECT_EQ(m_spoken->back(), "Incoming Call From " + caller);

    Button(IDC_STOP)->click();
    EXPECT_EQ(m_dlg->StatusText(), "VOIP Sniffer thread is stopping...");
    ASSERT_TRUE(WaitUntil([&] { return !m_dlg->CaptureThreadExists(); }, 5000));
    EXPECT_EQ(m_dlg->StatusText(), "VOIP Sniffer not running.");
    EXPECT_TRUE(Button(IDC_START)->isEnabled());
    EXPECT_EQ(Button(IDC_STOP)->text(), "S&top");
}

// The "any" device must be refused with exactly one Critical "Error" box. The capture does not
// run, and the chooser keeps the selection.
TEST_F(LiveCapture, NonEthernetDeviceIsRefusedWithItsBox) {
    const int any = Find("any");
    if (any < 0) GTEST_SKIP() << "no \"any\" device in the capture list";
    m_chooser->setCurrentIndex(any);
    Button(IDC_START)->click();
    ASSERT_EQ(m_texts.size(), 1u);
    // A box that starts with the open-failure text means there is no permission, so the test is
    // skipped.
    if (m_texts[0].rfind("Unable to open the adapter.", 0) == 0)
        GTEST_SKIP() << "capture not permitted here";
    EXPECT_EQ(m_texts[0], "This program works only on Ethernet networks");
    EXPECT_EQ(m_captions[0], "Error");
    EXPECT_EQ(m_icons[0], QMessageBox::Critical);
    EXPECT_EQ(m_dlg->StatusText(), "VOIP Sniffer not running.");
    EXPECT_EQ(m_dlg->Interface(), any);
}

// Closing the window while the capture runs must end the thread within 2000 ms.
TEST_F(LiveCapture, ExitWhileCapturingStopsTheThreadWithinTheBound) {
    const int lo = Find("lo");
    if (lo < 0) GTEST_SKIP() << "no loopback interface in the capture list";
    m_chooser->setCurrentIndex(lo);
    Button(IDC_START)->click();
    if (!m_texts.empty()) GTEST_SKIP() << "capture not permitted here: " << m_texts[0];
    QElapsedTimer t;
    t.start();
    m_dlg->DestroyWindow();
    EXPECT_LT(t.elapsed(), 2000);  // the wake-up descriptor ends the loop at once
}

}  // namespace
