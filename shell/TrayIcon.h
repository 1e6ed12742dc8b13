#pragma once
// The notification-area icon: tip, menu "Restore" (default, bold) / "Exit",
// double click = Restore. Commands go to the owner as 140 / 141 through the
// owner's command function, delivered from the event loop (posted), never
// from inside the tray's own signal.
//
// Hiding and showing always act on the owner window. Without any
// notification area, MinimizeToTray minimises the owner instead of hiding it,
// so a window is never lost to a tray that does not exist.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMenu;
class QAction;
class QWidget;

class CTrayIcon final : public QObject {
    Q_OBJECT
public:
    using CommandFn = std::function<void(int command)>;

    CTrayIcon();
    ~CTrayIcon() override;

    // Creates and shows the icon with `tip` (at most 127 bytes kept, cut on a
    // character boundary). `deliver` receives 140 / 141. False when the icon
    // cannot be made at all (never on a working Qt).
    bool Create(QWidget* owner, const QIcon& icon, const std::string& tip, CommandFn deliver);
    void RemoveIcon();
    void MinimizeToTray(bool bForceAnimation);
    bool RestoreFromTray(bool bForceAnimation);

    const std::string& Tip() const { return m_szTip; }
    QSystemTrayIcon* Icon() const { return m_pIcon.get(); }
    QMenu* Menu() const { return m_pMenu.get(); }

    // Whether a notification area exists now (test seam may override).
    static bool TrayAvailable();
    static void SetTrayAvailableForTesting(std::optional<bool> available);

    // What a mouse action on the icon does (public for tests).
    void OnActivated(QSystemTrayIcon::ActivationReason reason);

private:
    void Deliver(int command);

    std::string m_szTip;
    QIcon m_hIcon;
    QPointer<QWidget> m_hWndOwner;
    CommandFn m_Deliver;
    std::unique_ptr<QMenu> m_pMenu;
    std::unique_ptr<QSystemTrayIcon> m_pIcon;
};
