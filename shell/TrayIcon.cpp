#include "shell/TrayIcon.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include "records/CallerRecord.h"  // Utf8FitLength
#include "res/Resource.h"

namespace {
std::optional<bool> g_trayOverride;
constexpr std::size_t kTipMax = 127;
}  // namespace

CTrayIcon::CTrayIcon() = default;

CTrayIcon::~CTrayIcon() {
    RemoveIcon();
}

bool CTrayIcon::TrayAvailable() {
    return g_trayOverride ? *g_trayOverride : QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayIcon::SetTrayAvailableForTesting(std::optional<bool> available) {
    g_trayOverride = available;
}

bool CTrayIcon::Create(QWidget* owner, const QIcon& icon, const std::string& tip,
                       CommandFn deliver) {
    m_szTip = tip.substr(0, Utf8FitLength(tip, kTipMax));
    m_hIcon = icon;
    m_hWndOwner = owner;
    m_Deliver = std::move(deliver);

    m_pMenu = std::make_unique<QMenu>();
    QAction* restore = m_pMenu->addAction(QStringLiteral("Restore"));
    QAction* exit = m_pMenu->addAction(QStringLiteral("Exit"));
    QFont bold = restore->font();
    bold.setBold(true);
    restore->setFont(bold);
    m_pMenu->setDefaultAction(restore);
    connect(restore, &QAction::triggered, this, [this] { Deliver(ID_TRAY_RESTORE); });
    connect(exit, &QAction::triggered, this, [this] { Deliver(ID_TRAY_EXIT); });

    // Qt re-registers the icon when the tray host comes back (StatusNotifier
    // watcher or XEmbed tray manager), with the same picture and tip.
    m_pIcon = std::make_unique<QSystemTrayIcon>(m_hIcon);
    m_pIcon->setToolTip(QString::fromUtf8(m_szTip.data(), static_cast<int>(m_szTip.size())));
    m_pIcon->setContextMenu(m_pMenu.get());
    connect(m_pIcon.get(), &QSystemTrayIcon::activated, this, &CTrayIcon::OnActivated);
    m_pIcon->show();
    return true;
}

void CTrayIcon::RemoveIcon() {
    if (m_pIcon) m_pIcon->hide();
}

void CTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    // Only a double click restores. Qt also reports the first click of a
    // double click as Trigger, which must do nothing; the context menu opens
    // by itself.
    if (reason == QSystemTrayIcon::DoubleClick) Deliver(ID_TRAY_RESTORE);
}

void CTrayIcon::Deliver(int command) {
    if (!m_Deliver) return;
    // Posted, as a window message would be: the owner acts after the menu or
    // the tray's signal has returned.
    QTimer::singleShot(0, this, [fn = m_Deliver, command] { fn(command); });
}

void CTrayIcon::MinimizeToTray(bool) {
    QWidget* w = m_hWndOwner.data();
    if (!w) return;
    if (TrayAvailable())
        w->hide();
    else
        w->showMinimized();
}

bool CTrayIcon::RestoreFromTray(bool) {
    QWidget* w = m_hWndOwner.data();
    if (!w) return false;
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
    return w->isVisible();
}
