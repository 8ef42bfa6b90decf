/*
 * Puts the application's icon in the system tray with a context menu whose entries re-emit as
 * TrayIcon signals, while a click or double-click on the icon emits openRequested. setSharingState
 * keeps the tool tip in step with the sharing state and raises a balloon only on a change, and
 * every notification goes through showBalloon. TrayIcon owns the parentless menu and deletes it
 * itself.
 */
#include "trayicon.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

namespace {

// A shipped translation that no code shows any more; the marker keeps lupdate
// from dropping it from the translation file.
[[maybe_unused]] const char* const ConnectedDevicesMessage = QT_TRANSLATE_N_NOOP(
    "TrayIcon", "%n device(s) connected. Tessaline is running in the background.");

} // namespace

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent),
      m_trayIcon(new QSystemTrayIcon(QIcon(QStringLiteral(":/branding/tessaline.png")), this)),
      m_menu(new QMenu)
{
    // addMenuEntry appends to m_menu, which the initializer list has already created, so entries
    // appear in call order.
    QAction* open = addMenuEntry(tr("Open Tessaline PC"), QStyle::SP_ComputerIcon);
    QAction* connectDevice = addMenuEntry(tr("Connect a device..."), QStyle::SP_DialogYesButton);
    m_menu->addSeparator();
    QAction* restartSharing = addMenuEntry(tr("Restart sharing"), QStyle::SP_BrowserReload);
    QAction* resetDisplay = addMenuEntry(tr("Reset display settings"), QStyle::SP_DesktopIcon);
    m_menu->addSeparator();
    QAction* help = addMenuEntry(tr("Help"), QStyle::SP_DialogHelpButton);
    // Only emits quitRequested; what quitting does is up to the receiver.
    QAction* quit = addMenuEntry(tr("Quit window"), QStyle::SP_DialogCloseButton);

    m_trayIcon->setContextMenu(m_menu);
    // The starting tool tip matches Ready; the first setSharingState call sets it again without a
    // balloon.
    m_trayIcon->setToolTip(tr("Korvanta Tessaline PC - Ready"));

    connect(open, &QAction::triggered, this, &TrayIcon::openRequested);
    connect(connectDevice, &QAction::triggered, this, &TrayIcon::connectDeviceRequested);
    connect(restartSharing, &QAction::triggered, this, &TrayIcon::restartSharingRequested);
    connect(resetDisplay, &QAction::triggered, this, &TrayIcon::resetDisplayRequested);
    connect(help, &QAction::triggered, this, &TrayIcon::helpRequested);
    connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);
    connect(m_trayIcon, &QSystemTrayIcon::messageClicked, this, &TrayIcon::notificationClicked);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // The platform opens the context menu itself on a right click.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    emit openRequested();
            });
    // Shown only after the menu and all connections are in place.
    m_trayIcon->setVisible(true);
}

TrayIcon::~TrayIcon()
{
    // The menu has no parent, so the tray icon would not take it along.
    delete m_menu;
}

bool TrayIcon::isVisible() const
{
    return m_trayIcon->isVisible();
}

void TrayIcon::showCloseNotice()
{
    // Durations are in milliseconds: 3000 here, 5000 for the sharing and connection notices.
    showBalloon(tr("Korvanta Tessaline PC"),
                tr("Korvanta Tessaline PC is still running in the background."), 3000);
}

void TrayIcon::showSharingInBackground()
{
    showBalloon(tr("Sharing started"),
                tr("Korvanta Tessaline PC is still running in the background."), 5000);
}

void TrayIcon::showConnectionRequest(const QString& name)
{
    // The device name replaces %1 as it is given.
    showBalloon(tr("Device wants to connect"), tr("%1 is waiting for approval.").arg(name), 5000);
}

void TrayIcon::setSharingState(TrayIcon::SharingState state)
{
    // Repeats are ignored. Example: Ready first sets only the tool tip; Sharing then changes the
    // tool tip without a balloon; Paused shows the "Sharing paused" balloon; a second Paused does
    // nothing.
    if (m_stateKnown && state == m_state)
        return;
    // The first state only sets the tool tip: balloons announce a change.
    const bool announceChange = m_stateKnown;
    m_stateKnown = true;
    m_state = state;

    switch (state) {
    case Sharing:
        m_trayIcon->setToolTip(tr("Korvanta Tessaline PC - Sharing"));
        break;
    case Paused:
        m_trayIcon->setToolTip(tr("Korvanta Tessaline PC - Sharing paused"));
        if (announceChange)
            showBalloon(tr("Sharing paused"),
                        tr("No device is currently viewing this workstation."), 3000);
        break;
    case Ready:
        m_trayIcon->setToolTip(tr("Korvanta Tessaline PC - Ready"));
        if (announceChange)
            showBalloon(tr("Sharing stopped"), tr("This workstation is ready for another device."),
                        3000);
        break;
    }
}

QAction* TrayIcon::addMenuEntry(const QString& text, QStyle::StandardPixmap icon)
{
    QAction* action = m_menu->addAction(text);
    // Icons come from the application's current style, so they match the platform look.
    action->setIcon(QApplication::style()->standardIcon(icon));
    return action;
}

void TrayIcon::showBalloon(const QString& title, const QString& message, int durationMs)
{
    // Every notification uses the Information icon; only the title, text and duration vary.
    m_trayIcon->showMessage(title, message, QSystemTrayIcon::Information, durationMs);
}
