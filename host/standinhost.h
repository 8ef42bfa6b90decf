#pragma once

#include "apireply.h"
#include "certificateidentity.h"
#include "hoststate.h"
#include "recordedrequest.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class ApiServer;
class QHttpServerRequest;

// Stands in for the streaming host: serves the local management API over
// HTTPS on 127.0.0.1:47990 and keeps the host's state in memory, all but its
// identity and its API pair, which live in its configuration folder.
class StandInHost : public QObject
{
    Q_OBJECT

public:
    enum class Fault {
        None,
        Unauthorized,
        Found,
        TemporaryRedirect,
        ServerError,
        EmptyBody,
        NotJson,
        JsonArray,
        CloseConnection,
        NeverAnswer
    };
    Q_ENUM(Fault)

    static constexpr quint16 Port = 47990;

    explicit StandInHost(QObject* parent = nullptr);
    ~StandInHost() override;

    // Loads the identity kept in configDir/credentials or makes and keeps a new
    // one; takes the API pair kept there and keeps every new one there too.
    bool start(const QString& configDir);
    bool start(const CertificateIdentity& identity);
    void stop();
    bool isListening() const;

    // False when the pair cannot be kept in the configuration folder.
    bool registerCredentials(const QString& user, const QString& password);
    bool hasCredentials() const;
    // Whether the application completed its setup, now or in an earlier run.
    bool isSetUp() const;

    QList<RecordedRequest> requests() const;
    void clearRequests();
    int tlsHandshakes() const;

    void setFault(const QString& path, Fault fault);
    // Answers the path with 200 and that JSON text instead; an empty body clears it.
    void setRawReply(const QString& path, const QByteArray& body);

    int activeSessions() const;
    void setActiveSessions(int sessions);
    bool applicationRunning() const;
    void setApplicationRunning(bool running);
    // Ends every session as well.
    void stopSharing();
    QJsonObject config() const;
    void setConfig(const QJsonObject& config);
    QJsonArray devices() const;
    void addDevice(const QString& name, const QString& uuid, bool sessionOnly = false);
    QString pairDevice(const QString& name);
    bool setDeviceActive(const QString& uuid, bool active);
    QString findDevice(const QString& nameOrUuid) const;
    QString requestConnect(const QString& deviceName, int expiresIn = 60);
    QJsonObject pendingConnect() const;

    void requestServiceStop();

signals:
    void requestHandled(const RecordedRequest& request);
    void serviceStopRequested();
    // One short line for each notable change of the host's state.
    void eventOccurred(const QString& description);
    void connectDecided(const QString& deviceName, bool allowed, const QString& uuid);
    void setupCompleted();

private:
    ApiReply serve(const QHttpServerRequest& request);
    ApiReply faultReply(Fault fault) const;
    std::optional<ApiReply> cannedReply(const QString& path) const;

    HostState m_state;
    QPointer<ApiServer> m_server;
    QHash<QString, Fault> m_faults;
    QHash<QString, QByteArray> m_rawReplies;
    QList<RecordedRequest> m_requests;
    int m_tlsHandshakes = 0;
};
