#pragma once

#include <QObject>
#include <QStyle>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The application's presence in the notification area: icon, tool tip, menu and
// balloons. It decides nothing itself; menu choices and clicks become signals.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    enum SharingState { Ready = 0, Sharing = 1, Paused = 2 };

    explicit TrayIcon(QObject* parent);
    ~TrayIcon() override;

    bool isVisible() const;
    void showCloseNotice();
    void showSharingInBackground();
    void setSharingState(TrayIcon::SharingState state);
    void showConnectionRequest(const QString& name);

signals:
    void openRequested();
    void connectDeviceRequested();
    void restartSharingRequested();
    void resetDisplayRequested();
    void helpRequested();
    void quitRequested();
    void notificationClicked();

private:
    QAction* addMenuEntry(const QString& text, QStyle::StandardPixmap icon);
    void showBalloon(const QString& title, const QString& message, int durationMs);

    QSystemTrayIcon* m_trayIcon;
    QMenu* m_menu;
    SharingState m_state = Ready;
    bool m_stateKnown = false;
};
