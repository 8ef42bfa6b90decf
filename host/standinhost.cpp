/*
 * Serves the host's API over HTTPS on the local address and records each request it receives. Each
 * request goes through serve, which records it and then answers with a fault or raw body set for
 * its path, or otherwise lets ApiEndpoints act on the HostState. The host forwards the state's
 * signals as its own and passes most public methods straight to that state, so callers and the API
 * share one state. Requests are served only after start succeeds; stop and the destructor tear the
 * server down.
 */
#include "standinhost.h"

#include "apiendpoints.h"
#include "apireply.h"
#include "apiserver.h"
#include "certificatestore.h"

#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>

#include <memory>

namespace {

RecordedRequest record(const QHttpServerRequest& request)
{
    // The reply uses the method's enum key in upper case: Get becomes "GET".
    const char* method =
        QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
    return {QByteArray(method).toUpper(), request.url().path(), request.headers(), request.body()};
}

ApiReply redirect(int status)
{
    return ApiReply::error(status, "moved").addHeader("Location", "https://127.0.0.1/login");
}

} // namespace

StandInHost::StandInHost(QObject* parent) : QObject(parent)
{
    connect(&m_state, &HostState::eventOccurred, this, &StandInHost::eventOccurred);
    connect(&m_state, &HostState::connectDecided, this, &StandInHost::connectDecided);
    connect(&m_state, &HostState::setupCompleted, this, &StandInHost::setupCompleted);
}

StandInHost::~StandInHost()
{
    stop();
}

bool StandInHost::start(const QString& configDir)
{
    // The certificate comes first: if it cannot be loaded or created, the kept credentials are
    // never read.
    const std::optional<CertificateIdentity> identity = CertificateStore(configDir).loadOrCreate();
    if (!identity)
        return false;
    m_state.keepCredentialsIn(configDir);
    return start(*identity);
}

bool StandInHost::start(const CertificateIdentity& identity)
{
    // Stopping first lets a second start replace a running server.
    stop();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity.certificate);
    configuration.setPrivateKey(identity.key);
    // Clients are not asked for a certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);

    auto server = std::make_unique<ApiServer>(
        [this](const QHttpServerRequest& request) { return serve(request); });
    // A child of the server, so that the listener and its connections go with it.
    auto* listener = new QSslServer(server.get());
    listener->setSslConfiguration(configuration);
    // On failure the unique_ptr deletes the server and, with it, the listener, and m_server stays
    // unset.
    if (!listener->listen(QHostAddress::LocalHost, Port))
        return false;
    // This counts the connections the listener hands on, which a QSslServer does once their
    // handshake is done.
    connect(listener, &QSslServer::pendingConnectionAvailable, this, [this] { ++m_tlsHandshakes; });
    server->bind(listener);
    // The server is parented only after listening succeeds; from here on the host owns it.
    server->setParent(this);
    m_server = server.release();
    return true;
}

// Deletion is deferred because stop() may run inside a request's handling.
void StandInHost::stop()
{
    if (!m_server)
        return;
    for (QTcpServer* listener : m_server->servers())
        listener->close();
    // Open connections are aborted, so no client keeps talking to a server that is going away.
    for (QTcpSocket* socket : m_server->findChildren<QTcpSocket*>())
        socket->abort();
    m_server->deleteLater();
    m_server.clear();
}

bool StandInHost::isListening() const
{
    return m_server != nullptr;
}

ApiReply StandInHost::serve(const QHttpServerRequest& request)
{
    const RecordedRequest recorded = record(request);
    // Each request is recorded before it is answered, so requests given a canned reply are listed
    // too.
    m_requests.append(recorded);
    const std::optional<ApiReply> canned = cannedReply(recorded.path);
    const ApiReply reply = canned ? *canned : ApiEndpoints(m_state).handle(request);
    // The signal is emitted once the reply is chosen, before the reply is returned for sending.
    emit requestHandled(recorded);
    return reply;
}

// A fault or a raw reply set for the path; either one leaves the state alone.
std::optional<ApiReply> StandInHost::cannedReply(const QString& path) const
{
    // A fault set for the path wins over a raw reply for the same path.
    if (const Fault fault = m_faults.value(path, Fault::None); fault != Fault::None)
        return faultReply(fault);
    if (m_rawReplies.contains(path))
        return ApiReply::raw(200, "application/json", m_rawReplies.value(path));
    return std::nullopt;
}

ApiReply StandInHost::faultReply(Fault fault) const
{
    switch (fault) {
    case Fault::Unauthorized:
        return ApiReply::error(401, "authentication required");
    case Fault::Found:
        return redirect(302);
    case Fault::TemporaryRedirect:
        return redirect(307);
    case Fault::ServerError:
        return ApiReply::error(500, "internal error");
    case Fault::EmptyBody:
        return ApiReply::raw(200, "application/json", {});
    case Fault::NotJson:
        return ApiReply::raw(200, "text/plain", "not json");
    case Fault::JsonArray:
        return ApiReply::raw(200, "application/json", "[]");
    case Fault::CloseConnection:
        return ApiReply::withDelivery(ApiReply::Delivery::CloseConnection);
    case Fault::NeverAnswer:
        return ApiReply::withDelivery(ApiReply::Delivery::NoAnswer);
    case Fault::None:
        break;
    }
    // cannedReply never passes Fault::None, so no case falls through to here.
    Q_UNREACHABLE();
}

bool StandInHost::registerCredentials(const QString& user, const QString& password)
{
    return m_state.registerCredentials(user, password);
}

bool StandInHost::hasCredentials() const
{
    return m_state.credentials().isSet();
}

bool StandInHost::isSetUp() const
{
    return m_state.isSetUp();
}

QList<RecordedRequest> StandInHost::requests() const
{
    return m_requests;
}

void StandInHost::clearRequests()
{
    m_requests.clear();
}

int StandInHost::tlsHandshakes() const
{
    return m_tlsHandshakes;
}

void StandInHost::setFault(const QString& path, Fault fault)
{
    // None clears the path's fault instead of storing it.
    if (fault == Fault::None)
        m_faults.remove(path);
    else
        m_faults.insert(path, fault);
}

void StandInHost::setRawReply(const QString& path, const QByteArray& body)
{
    // An empty body clears the raw reply, so an empty answer is set with Fault::EmptyBody instead.
    if (body.isEmpty())
        m_rawReplies.remove(path);
    else
        m_rawReplies.insert(path, body);
}

int StandInHost::activeSessions() const
{
    return m_state.activeSessions();
}

void StandInHost::setActiveSessions(int sessions)
{
    m_state.setActiveSessions(sessions);
}

bool StandInHost::applicationRunning() const
{
    return m_state.applicationRunning();
}

void StandInHost::setApplicationRunning(bool running)
{
    m_state.setApplicationRunning(running);
}

void StandInHost::stopSharing()
{
    m_state.stopSharing();
}

QJsonObject StandInHost::config() const
{
    return m_state.config();
}

void StandInHost::setConfig(const QJsonObject& config)
{
    m_state.setConfig(config);
}

QJsonArray StandInHost::devices() const
{
    return m_state.devices();
}

void StandInHost::addDevice(const QString& name, const QString& uuid, bool sessionOnly)
{
    m_state.addDevice(name, uuid, sessionOnly);
}

QString StandInHost::pairDevice(const QString& name)
{
    // A paired device is remembered, not session-only.
    return m_state.admitDevice(name, false);
}

bool StandInHost::setDeviceActive(const QString& uuid, bool active)
{
    return m_state.setDeviceActive(uuid, active);
}

QString StandInHost::findDevice(const QString& nameOrUuid) const
{
    return m_state.findDevice(nameOrUuid);
}

QString StandInHost::requestConnect(const QString& deviceName, int expiresIn)
{
    return m_state.requestConnect(deviceName, expiresIn);
}

QJsonObject StandInHost::pendingConnect() const
{
    return m_state.pendingConnect();
}

void StandInHost::requestServiceStop()
{
    // main exits with its service-stop code when this signal arrives.
    emit serviceStopRequested();
}
