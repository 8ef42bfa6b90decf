/*
 * Declares ApiClient: each public request returns at once and reports back through the signals
 * below. RequestKind tags each reply so that one finished handler can route it. The private state
 * holds the certificate pin, the Basic credential, the last configuration received and the parked
 * settings change that waits for it.
 */
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

#include <optional>

class QNetworkReply;

// The one client of the streaming host's local HTTPS API. Every operation
// returns at once; outcomes arrive as signals.
class ApiClient : public QObject
{
    Q_OBJECT

public:
    explicit ApiClient(QObject* parent = nullptr);

    bool hasCredentials() const;

    void requestStatus();
    void requestClients();
    void requestConfig();
    void requestPendingConnect();
    void decideConnect(const QString& requestId, bool allow, bool remember);
    void removeClient(const QString& uuid);
    void stopSharing();
    void restartSharing();
    void resetDisplaySettings();
    void setWorkstationSettings(const QString& name, const QString& outputName,
                                std::optional<bool> streamAudio, const QJsonObject& extra);
    void setOutputName(const QString& outputName);
    void provisionCredentials();

signals:
    void statusReceived(int activeSessions, bool applicationRunning);
    void clientsReceived(const QJsonArray& clients);
    void configReceived(const QJsonObject& config);
    void pendingConnectReceived(bool pending, const QString& name, const QString& requestId,
                                const QString& code, int expiresIn);
    void actionSucceeded(const QString& message);
    void errorOccurred(const QString& message);
    void setupRequired();
    void credentialsProvisioned();

private:
    // One value per operation; handleFinished and handleReplyObject branch on it.
    enum class RequestKind {
        Status = 0,
        Clients = 1,
        Config = 2,
        PendingConnect = 3,
        ConnectDecision = 4,
        RemoveClient = 5,
        StopSharing = 6,
        RestartSharing = 7,
        ResetDisplaySettings = 8,
        ProvisionCredentials = 9,
        WorkstationSettings = 10,
    };

    bool ensureReady();
    void requireSetup();
    QNetworkRequest makeRequest(const QString& path) const;
    QNetworkReply* sendGet(const QString& path, RequestKind kind);
    QNetworkReply* sendPost(const QString& path, const QJsonObject& body, RequestKind kind);
    void configureReply(QNetworkReply* reply, RequestKind kind);
    void handleFinished(QNetworkReply* reply, RequestKind kind);
    std::optional<QJsonObject> readReplyObject(QNetworkReply* reply, RequestKind kind);
    void handleReplyObject(const QJsonObject& object, RequestKind kind);

    bool loadPinnedCertificate();
    bool peerMatchesPin(const QNetworkReply* reply) const;
    void checkCertificateErrors(QNetworkReply* reply, const QList<QSslError>& errors);
    void verifyEncryptedPeer(QNetworkReply* reply);

    bool loadCredentials();
    bool storeCredentials(const QString& username, const QByteArray& password);

    void parkChange(const QString& name, const QString& outputName, std::optional<bool> streamAudio,
                    const QJsonObject& extra);
    bool hasParkedChange() const;
    void replayParkedChange();
    void postConfiguration(const QString& name, const QString& outputName,
                           std::optional<bool> streamAudio, const QJsonObject& extra);

    QNetworkAccessManager m_network;
    QSslCertificate m_pinnedCertificate;
    // SHA-256 of the pinned certificate; empty until the PEM file loads, and every request only
    // reports waiting while it is empty.
    QByteArray m_pinnedDigest;
    // The full Authorization header value; empty means no credential, which makes every request
    // ask for setup.
    QByteArray m_authorization;
    // Last configuration received; empty while unknown and right after a successful write, and
    // while it is empty, settings changes park.
    QJsonObject m_config;
    QString m_username;
    // Set only by provisionCredentials and never read back from the store.
    QByteArray m_password;
    // The parked settings change; an empty string or an unset optional means nothing is parked for
    // that field.
    QString m_pendingWorkstationName;
    QString m_pendingOutputName;
    std::optional<bool> m_pendingStreamAudio;
    QJsonObject m_pendingSettings;
    // Latch that keeps setupRequired to one emission until provisioning succeeds.
    bool m_setupRequiredSent = false;
    // A write of the configuration awaits its reply; later changes wait for
    // the configuration that follows it, so they never undo it.
    bool m_configWriteInFlight = false;
};
