/*
 * Declares the controller's state: widget pointers filled by buildUi, dialog pointers that are
 * non-null only while that dialog exists, and flags that steer how polling answers are applied.
 * The ApiClient is held by value, so its lifetime is the window's.
 */
#pragma once

#include "apiclient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMainWindow>
#include <QString>

class ConnectPromptDialog;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class SettingsDialog;
class SetupWizard;
class TrayIcon;

// The one main window, and the controller of the whole application: it owns the
// API client, the tray icon, the polling timer and every dialog it opens.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The kind picks the status dot's colour through dotColour; Paused and SetupRequired share one
    // colour.
    enum class StatusKind { Neutral = 0, Sharing = 1, Paused = 2, Error = 3, SetupRequired = 4 };

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void buildTray();
    void applyStyle();
    void setStatus(StatusKind kind, const QString& text);
    void populateDisplays();
    void refresh();
    void restoreFromBackground();
    void showDesktopNotice(const QString& title, const QString& message, int timeoutMs);

    void onStatusReceived(int activeSessions, bool applicationRunning);
    void goToBackground();
    void onClientsReceived(const QJsonArray& clients);
    void onConfigReceived(const QJsonObject& config);
    void showWorkstationName(const QJsonObject& config);
    void selectConfiguredDisplay(const QJsonObject& config);
    void onPendingConnect(bool pending, const QString& name, const QString& requestId,
                          const QString& code, int expiresIn);
    void onConnectDecision(ConnectPromptDialog* prompt, const QString& requestId, bool allow,
                           bool remember);
    void onSetupRequired();
    void onApiError(const QString& message);
    void checkSetupCompleted();
    void onSetupCompleted(const QString& workstationName, const QString& outputName);

    void updateRemoveButton();
    void removeSelectedDevice();
    void openHelpPage();
    void onDisplayChosen(int index);
    void openSettingsDialog();
    void showSetupWizard();
    void showConnectHelp();
    void onNotificationClicked();

    // Declared before the widget pointers and constructed with the window as parent; every request
    // and answer goes through it.
    ApiClient m_api;
    QLabel* m_statusDot = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_workstationName = nullptr;
    QComboBox* m_displayCombo = nullptr;
    QTreeWidget* m_deviceTree = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    TrayIcon* m_tray = nullptr;
    QTimer* m_refreshTimer = nullptr;
    // Points to the newest approval prompt and is cleared when a decision arrives.
    ConnectPromptDialog* m_connectPrompt = nullptr;
    // Null whenever no wizard is open; the finished handler resets it.
    SetupWizard* m_setupWizard = nullptr;
    SettingsDialog* m_settingsDialog = nullptr;
    // Empty until the first configuration answer.
    QJsonObject m_config;
    // Id of the request last prompted for; empty when the service reports nothing pending.
    QString m_pendingRequestId;
    // Starts true so that nothing the combo emits before populateDisplays finishes is sent to the
    // service.
    bool m_updatingDisplays = true;
    // Set once the window has gone to the background for the current sharing period, and cleared
    // when the service reports idle.
    bool m_backgroundNoticeShown = false;
};
