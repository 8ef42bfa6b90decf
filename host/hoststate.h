#pragma once

#include "credentialfile.h"
#include "hostcredentials.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

// What the host knows: the API's credentials, whether sharing runs, the devices, the configuration
// and the one connection request that may be waiting for a decision.
class HostState : public QObject
{
    Q_OBJECT

public:
    explicit HostState(QObject* parent = nullptr);

    const HostCredentials& credentials() const;
    // Takes the pair kept in the configuration folder, if any, and keeps every
    // later one there. A kept pair means the workstation was set up before.
    void keepCredentialsIn(const QString& configDir);
    // False when the pair cannot be kept; the earlier pair then stays.
    bool registerCredentials(const QString& user, const QString& password);
    // Whether a setup has completed, in this run or before the pair was kept.
    bool isSetUp() const;

    QJsonObject status() const;
    int activeSessions() const;
    void setActiveSessions(int sessions);
    bool applicationRunning() const;
    void setApplicationRunning(bool running);

    // The configuration with the keys that describe the host itself.
    QJsonObject config() const;
    // Replaces the settings; the keys that describe the host stay the host's own.
    // The first write after a registration completes the setup.
    void setConfig(const QJsonObject& config);
    void resetDisplaySettings();

    QJsonArray devices() const;
    void addDevice(const QString& name, const QString& uuid, bool sessionOnly = false);
    // Adds a device under a new uuid, which it returns.
    QString admitDevice(const QString& name, bool sessionOnly);
    bool removeDevice(const QString& uuid);
    // A device that starts watching starts sharing; one that stops watching
    // for a single session is forgotten.
    bool setDeviceActive(const QString& uuid, bool active);
    // The uuid of the first device of that name or uuid, or empty.
    QString findDevice(const QString& nameOrUuid) const;

    QString requestConnect(const QString& deviceName, int expiresIn);
    QJsonObject pendingConnect() const;
    // False when no request with that identifier is waiting.
    bool decideConnect(const QString& requestId, bool allow, bool remember);

    void stopSharing();
    // Ends every session and runs sharing again. A real host is down for a
    // moment while it restarts, so repeats within that time restart nothing.
    void restartSharing();

signals:
    void eventOccurred(const QString& description);
    void connectDecided(const QString& deviceName, bool allowed, const QString& uuid);
    // The control application registers its pair when its setup starts and
    // writes the workstation's name when the setup finishes.
    void setupCompleted();

private:
    struct Device
    {
        QString name;
        QString uuid;
        bool enabled = true;
        bool active = false;
        bool sessionOnly = false;
    };
    struct ConnectRequest
    {
        QString deviceName;
        QString requestId;
        QString code;
        QDeadlineTimer deadline;
    };

    static QJsonObject defaultSettings();
    static QJsonObject toJson(const Device& device);
    Device* device(const QString& uuid);
    void forgetDevice(const QString& uuid);
    void endAllSessions();
    void expirePendingConnect();

    HostCredentials m_credentials;
    std::optional<CredentialFile> m_credentialFile;
    bool m_setupInProgress = false;
    bool m_setUp = false;
    int m_activeSessions = 0;
    // A host idles until a device watches.
    bool m_applicationRunning = false;
    QJsonObject m_settings;
    QList<Device> m_devices;
    std::optional<ConnectRequest> m_pendingConnect;
    QTimer m_expiryTimer;
    QDeadlineTimer m_restarting;
};
