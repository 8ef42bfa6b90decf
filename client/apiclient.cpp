/*
 * Drives the streaming host's HTTPS API on the loopback address: each public call checks for a
 * credential and a certificate pin, sends one GET or POST tagged with a RequestKind, and answers
 * through signals. configureReply attaches the handlers: certificate errors and the finished
 * handshake are checked against the SHA-256 pin, then readReplyObject screens status, network
 * error and JSON before handleReplyObject acts by kind, often chaining further requests. Settings
 * writes post the whole last-received configuration with the changes laid over it. Changes made
 * while no configuration is held, or while a write is pending, are parked and replayed when a
 * fresh configuration arrives.
 */
#include "apiclient.h"

#include "credentialstore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

const QString hostAddress = QStringLiteral("https://127.0.0.1:47990");
const QByteArray userAgent = QByteArrayLiteral("KorvantaTessalinePC/1.0");
// The user name that provisionCredentials registers when no password is held yet.
const QString provisionedUsername = QStringLiteral("kqkdrkmbm-jxgll");
// Used when the TESSALINE_CREDENTIAL_TARGET environment variable is empty or unset.
const QString defaultCredentialTarget = QStringLiteral("KorvantaTessaline/local-api");
// A host that stops answering must not leave the window on stale state.
constexpr int transferTimeoutMs = 10000;

// Keys that the host reports about itself and does not take back.
const QStringList hostOwnedConfigKeys = {QStringLiteral("status"), QStringLiteral("platform"),
                                         QStringLiteral("version")};
// Keys written by the named parameters of setWorkstationSettings; parkChange drops parked extra
// values under these keys when a later call sets them directly.
const QString nameKey = QStringLiteral("tessaline_name");
const QString outputNameKey = QStringLiteral("output_name");
const QString streamAudioKey = QStringLiteral("stream_audio");

// The PEM file whose certificate is pinned: under TESSALINE_CONFIG_DIR when set, otherwise a fixed
// folder under LOCALAPPDATA, cleaned so a trailing separator gives no doubled slash.
QString certificatePath()
{
    QString folder = qEnvironmentVariable("TESSALINE_CONFIG_DIR");
    if (folder.isEmpty())
        folder = qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("/Korvanta/Tessaline");
    return QDir::cleanPath(folder) + QStringLiteral("/credentials/cacert.pem");
}

std::wstring credentialTarget()
{
    const QString target = qEnvironmentVariable("TESSALINE_CREDENTIAL_TARGET");
    return (target.isEmpty() ? defaultCredentialTarget : target).toStdWString();
}

// HTTP Basic value, base64 of user:password; user u with password p gives Basic dTpw.
QByteArray basicAuthorization(const QString& username, const QByteArray& password)
{
    return QByteArrayLiteral("Basic ") + (username.toUtf8() + ':' + password).toBase64();
}

// 24 random bytes, four at a time in memory order: 32 URL-safe characters.
QByteArray makePassword()
{
    QByteArray bytes;
    for (int step = 0; step < 6; ++step) {
        const quint32 word = QRandomGenerator::system()->generate();
        bytes.append(reinterpret_cast<const char*>(&word), sizeof(word));
    }
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Copies every key of source into target, overwriting any value target already holds under the
// same key.
void insertAll(QJsonObject& target, const QJsonObject& source)
{
    for (auto entry = source.constBegin(); entry != source.constEnd(); ++entry)
        target.insert(entry.key(), entry.value());
}

// 401 and the 302 or 307 redirects all mean setup is needed; redirects arrive here as statuses
// because makeRequest sets a manual redirect policy.
bool isSetupStatus(int httpStatus)
{
    return httpStatus == 401 || httpStatus == 302 || httpStatus == 307;
}

// The errors a self-signed certificate on a loopback address raises; any other error, such as an
// expired certificate, keeps the handshake failing even when the pin matches.
bool isToleratedCertificateError(const QSslError& error)
{
    switch (error.error()) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::HostNameMismatch:
    case QSslError::CertificateUntrusted:
        return true;
    default:
        return false;
    }
}

} // namespace

// Both loads may fail quietly: without a stored credential the first request emits setupRequired,
// and without a certificate requests report that they are waiting for it.
ApiClient::ApiClient(QObject* parent) : QObject(parent)
{
    loadPinnedCertificate();
    loadCredentials();
}

// True once a credential was read from the store or provisioned; it says nothing about whether the
// host still accepts it.
bool ApiClient::hasCredentials() const
{
    return !m_authorization.isEmpty();
}

// Like the other request methods, does nothing beyond emitting a signal when ensureReady fails.
void ApiClient::requestStatus()
{
    if (ensureReady())
        sendGet(QStringLiteral("/api/status"), RequestKind::Status);
}

void ApiClient::requestClients()
{
    if (ensureReady())
        sendGet(QStringLiteral("/api/clients/list"), RequestKind::Clients);
}

void ApiClient::requestConfig()
{
    if (ensureReady())
        sendGet(QStringLiteral("/api/config"), RequestKind::Config);
}

void ApiClient::requestPendingConnect()
{
    if (ensureReady())
        sendGet(QStringLiteral("/api/pending-connect"), RequestKind::PendingConnect);
}

// On success the reply is followed by a fresh pending-connect query, which reports the request's
// new state.
void ApiClient::decideConnect(const QString& requestId, bool allow, bool remember)
{
    if (!ensureReady())
        return;
    const QJsonObject body{{QStringLiteral("requestId"), requestId},
                           {QStringLiteral("allow"), allow},
                           {QStringLiteral("remember"), remember}};
    sendPost(QStringLiteral("/api/connect-decision"), body, RequestKind::ConnectDecision);
}

// On success both the client list and the status are requested again.
void ApiClient::removeClient(const QString& uuid)
{
    if (ensureReady())
        sendPost(QStringLiteral("/api/clients/unpair"), {{QStringLiteral("uuid"), uuid}},
                 RequestKind::RemoveClient);
}

void ApiClient::stopSharing()
{
    if (ensureReady())
        sendPost(QStringLiteral("/api/sharing/stop"), {}, RequestKind::StopSharing);
}

// The host may close the connection while restarting; readReplyObject counts that close as success
// for this kind only.
void ApiClient::restartSharing()
{
    if (ensureReady())
        sendPost(QStringLiteral("/api/restart"), {}, RequestKind::RestartSharing);
}

void ApiClient::resetDisplaySettings()
{
    if (ensureReady())
        sendPost(QStringLiteral("/api/reset-display-device-persistence"), {},
                 RequestKind::ResetDisplaySettings);
}

// An empty name or outputName and an unset streamAudio leave that value unchanged. Three paths:
// park behind a pending write, park and fetch the configuration when none is held, or post now on
// the held one.
void ApiClient::setWorkstationSettings(const QString& name, const QString& outputName,
                                       std::optional<bool> streamAudio, const QJsonObject& extra)
{
    if (!ensureReady())
        return;
    if (m_configWriteInFlight) {
        // Built on the configuration that follows the write, so it cannot undo it.
        parkChange(name, outputName, streamAudio, extra);
    } else if (m_config.isEmpty()) {
        // The Config reply stores the configuration and then replays the parked change from
        // handleReplyObject.
        parkChange(name, outputName, streamAudio, extra);
        requestConfig();
    } else {
        postConfiguration(name, outputName, streamAudio, extra);
    }
}

void ApiClient::setOutputName(const QString& outputName)
{
    setWorkstationSettings(QString(), outputName, std::nullopt, QJsonObject());
}

// Saves a credential in the platform store, then registers it with the host as a change from an
// empty current user and password. The password is generated once and kept, so a retry after a
// failed store or post sends the same one; m_authorization is set before the post, so the request
// already carries it.
void ApiClient::provisionCredentials()
{
    // The certificate file is retried here because ensureReady never reloads it; without a pin, no
    // connection could pass peerMatchesPin.
    if (m_pinnedDigest.isEmpty() && !loadPinnedCertificate()) {
        emit errorOccurred(tr("Waiting for the local service certificate."));
        return;
    }
    if (m_password.isEmpty()) {
        m_username = provisionedUsername;
        m_password = makePassword();
    }
    // If the store refuses the credential, m_authorization keeps its earlier value and nothing is
    // posted.
    if (!storeCredentials(m_username, m_password)) {
        emit errorOccurred(tr("Could not store the local service credentials."));
        return;
    }
    m_authorization = basicAuthorization(m_username, m_password);

    // The password is base64url text, all ASCII, so reading it as Latin-1 keeps every character as
    // it is.
    const QString password = QString::fromLatin1(m_password);
    const QJsonObject body{{QStringLiteral("currentUsername"), QString()},
                           {QStringLiteral("currentPassword"), QString()},
                           {QStringLiteral("newUsername"), m_username},
                           {QStringLiteral("newPassword"), password},
                           {QStringLiteral("confirmNewPassword"), password}};
    sendPost(QStringLiteral("/api/password"), body, RequestKind::ProvisionCredentials);
}

// The credential is checked first, so with neither credential nor certificate the caller hears
// setupRequired, not the waiting message.
bool ApiClient::ensureReady()
{
    if (m_authorization.isEmpty()) {
        requireSetup();
        return false;
    }
    if (m_pinnedDigest.isEmpty()) {
        emit errorOccurred(tr("Waiting for the local service certificate."));
        return false;
    }
    return true;
}

// Emits setupRequired at most once until a provisioning reply succeeds and clears the latch, so
// many rejected requests give one prompt.
void ApiClient::requireSetup()
{
    if (m_setupRequiredSent)
        return;
    m_setupRequiredSent = true;
    emit setupRequired();
}

// Every request carries the Basic credential; the transfer timeout aborts a reply that receives no
// data for 10 s, which then finishes with a network error.
QNetworkRequest ApiClient::makeRequest(const QString& path) const
{
    QNetworkRequest request(QUrl(hostAddress + path, QUrl::TolerantMode));
    request.setRawHeader("Authorization", m_authorization);
    request.setRawHeader("User-Agent", userAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    return request;
}

QNetworkReply* ApiClient::sendGet(const QString& path, RequestKind kind)
{
    QNetworkReply* reply = m_network.get(makeRequest(path));
    configureReply(reply, kind);
    return reply;
}

QNetworkReply* ApiClient::sendPost(const QString& path, const QJsonObject& body, RequestKind kind)
{
    QNetworkRequest request = makeRequest(path);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply =
        m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    configureReply(reply, kind);
    return reply;
}

// The handlers use this client as their context, so they disconnect if it is destroyed; the reply
// is deleted later, after its finished handler returns, because a reply must not be deleted inside
// its own signal.
void ApiClient::configureReply(QNetworkReply* reply, RequestKind kind)
{
    connect(reply, &QNetworkReply::sslErrors, this, [this, reply](const QList<QSslError>& errors) {
        checkCertificateErrors(reply, errors);
    });
    connect(reply, &QNetworkReply::encrypted, this, [this, reply] { verifyEncryptedPeer(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, kind] {
        handleFinished(reply, kind);
        reply->deleteLater();
    });
}

void ApiClient::handleFinished(QNetworkReply* reply, RequestKind kind)
{
    // Cleared before the reply is handled, so a parked change replayed from either branch below
    // can post at once instead of parking again.
    if (kind == RequestKind::WorkstationSettings)
        m_configWriteInFlight = false;
    if (const std::optional<QJsonObject> object = readReplyObject(reply, kind))
        handleReplyObject(*object, kind);
    else if (kind == RequestKind::WorkstationSettings)
        replayParkedChange(); // the held configuration still stands after a failed write
}

// The checks every reply passes before the step of its kind; reports a failure
// and gives nothing when the reply carries no JSON object.
std::optional<QJsonObject> ApiClient::readReplyObject(QNetworkReply* reply, RequestKind kind)
{
    // Checked before the network error: Qt also reports an error for a 401, and that would
    // otherwise show its message instead of asking for setup.
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (isSetupStatus(httpStatus)) {
        requireSetup();
        return std::nullopt;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // The host ends the connection when it restarts, before it can answer.
        if (kind == RequestKind::RestartSharing &&
            reply->error() == QNetworkReply::RemoteHostClosedError)
            emit actionSucceeded(tr("Sharing service is restarting."));
        else
            emit errorOccurred(reply->errorString());
        return std::nullopt;
    }
    // An empty or malformed body, or a JSON array, counts as invalid.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        emit errorOccurred(tr("The local service returned an invalid response."));
        return std::nullopt;
    }
    return document.object();
}

// Runs only for replies that passed readReplyObject; missing fields fall back to 0, false or empty
// strings rather than failing.
void ApiClient::handleReplyObject(const QJsonObject& object, RequestKind kind)
{
    switch (kind) {
    case RequestKind::Status:
        emit statusReceived(object.value(QStringLiteral("active_sessions")).toInt(0),
                            object.value(QStringLiteral("application_running")).toBool(false));
        break;
    case RequestKind::Clients:
        emit clientsReceived(object.value(QStringLiteral("named_certs")).toArray());
        break;
    case RequestKind::Config:
        m_config = object;
        emit configReceived(object);
        replayParkedChange();
        break;
    case RequestKind::PendingConnect:
        emit pendingConnectReceived(object.value(QStringLiteral("pending")).toBool(false),
                                    object.value(QStringLiteral("name")).toString(),
                                    object.value(QStringLiteral("requestId")).toString(),
                                    object.value(QStringLiteral("code")).toString(),
                                    object.value(QStringLiteral("expiresIn")).toInt(0));
        break;
    // The decision's reply carries nothing that is used; the new pending state comes from a fresh
    // query.
    case RequestKind::ConnectDecision:
        requestPendingConnect();
        break;
    case RequestKind::RemoveClient:
        emit actionSucceeded(tr("Device removed."));
        requestClients();
        requestStatus();
        break;
    case RequestKind::StopSharing:
        emit actionSucceeded(tr("Sharing stopped."));
        requestStatus();
        break;
    case RequestKind::RestartSharing:
        emit actionSucceeded(tr("Sharing service is restarting."));
        break;
    case RequestKind::ResetDisplaySettings:
        emit actionSucceeded(tr("Display settings reset."));
        requestConfig();
        break;
    case RequestKind::ProvisionCredentials:
        // Clearing the latch lets a later rejected credential prompt for setup again.
        m_setupRequiredSent = false;
        emit credentialsProvisioned();
        requestConfig();
        requestStatus();
        break;
    case RequestKind::WorkstationSettings:
        // The held configuration predates the write; clearing it makes any change made before the
        // refetch arrives park and build on the new configuration.
        m_config = QJsonObject();
        emit actionSucceeded(tr("Settings saved."));
        requestConfig();
        break;
    }
}

// Takes the first certificate in the PEM file and keeps its SHA-256 digest as the pin; a missing
// file, an unreadable file or one with no certificate leaves the earlier pin in place and returns
// false.
bool ApiClient::loadPinnedCertificate()
{
    QFile file(certificatePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty())
        return false;
    m_pinnedCertificate = certificates.first();
    m_pinnedDigest = m_pinnedCertificate.digest(QCryptographicHash::Sha256);
    return true;
}

// Compares SHA-256 digests of the whole certificate; a null peer or an empty pin never matches.
bool ApiClient::peerMatchesPin(const QNetworkReply* reply) const
{
    const QSslCertificate peer = reply->sslConfiguration().peerCertificate();
    return !m_pinnedDigest.isEmpty() && !peer.isNull() &&
           peer.digest(QCryptographicHash::Sha256) == m_pinnedDigest;
}

// Overrides the handshake's certificate errors only for the pinned certificate
// and only for the errors a self-signed host certificate raises.
void ApiClient::checkCertificateErrors(QNetworkReply* reply, const QList<QSslError>& errors)
{
    // If any error falls outside the tolerated set, nothing is ignored, the handshake fails and
    // the reply ends with an error.
    if (peerMatchesPin(reply) &&
        std::all_of(errors.cbegin(), errors.cend(), isToleratedCertificateError))
        reply->ignoreSslErrors(errors);
}

// A certificate the platform trusts raises no errors: compare it with the pin
// too, before the request and its credentials go out on the connection.
void ApiClient::verifyEncryptedPeer(QNetworkReply* reply)
{
    // Aborting ends the reply with an error, which reaches handleFinished and is reported through
    // errorOccurred.
    if (!peerMatchesPin(reply))
        reply->abort();
}

// Only the Authorization value is rebuilt; m_username and m_password stay empty, so a later
// provisionCredentials generates a new password.
bool ApiClient::loadCredentials()
{
    const std::optional<CredentialStore::Record> record = CredentialStore::read(credentialTarget());
    if (!record)
        return false;
    m_authorization = basicAuthorization(QString::fromStdWString(record->userName),
                                         QByteArray::fromStdString(record->secret));
    return true;
}

bool ApiClient::storeCredentials(const QString& username, const QByteArray& password)
{
    return CredentialStore::write(credentialTarget(),
                                  {username.toStdWString(), password.toStdString()});
}

// Folds a change into the parked one, which is later written as a single post. Example: a parked
// extra of tessaline_name A, then a call naming B; without the removal, insertAll in
// postConfiguration would apply extra after the name and send A.
void ApiClient::parkChange(const QString& name, const QString& outputName,
                           std::optional<bool> streamAudio, const QJsonObject& extra)
{
    // A later change wins key by key; an earlier extra value of a key the later
    // call names directly would otherwise override the later value.
    if (!name.isEmpty()) {
        m_pendingWorkstationName = name;
        m_pendingSettings.remove(nameKey);
    }
    if (!outputName.isEmpty()) {
        m_pendingOutputName = outputName;
        m_pendingSettings.remove(outputNameKey);
    }
    if (streamAudio) {
        m_pendingStreamAudio = streamAudio;
        m_pendingSettings.remove(streamAudioKey);
    }
    insertAll(m_pendingSettings, extra);
}

// Any single field set counts as a change, including an extra object with only one key.
bool ApiClient::hasParkedChange() const
{
    return !m_pendingWorkstationName.isEmpty() || !m_pendingOutputName.isEmpty() ||
           m_pendingStreamAudio.has_value() || !m_pendingSettings.isEmpty();
}

// Writes the parked change once a configuration is held to build it on; until
// then it stays parked for the next configuration that arrives.
void ApiClient::replayParkedChange()
{
    if (!hasParkedChange() || m_config.isEmpty())
        return;
    // The fields are cleared before the call, so a posted change is not posted again by the next
    // replay; if the change parks again, it simply refills them.
    const QString name = std::exchange(m_pendingWorkstationName, QString());
    const QString outputName = std::exchange(m_pendingOutputName, QString());
    const std::optional<bool> streamAudio = std::exchange(m_pendingStreamAudio, std::nullopt);
    const QJsonObject extra = std::exchange(m_pendingSettings, QJsonObject());
    setWorkstationSettings(name, outputName, streamAudio, extra);
}

// Sends the whole held configuration back, with the host-owned keys removed and the changes laid
// over it; extra goes last, so it overrides named values on the same keys. Example: streamAudio
// true writes stream_audio as enabled.
void ApiClient::postConfiguration(const QString& name, const QString& outputName,
                                  std::optional<bool> streamAudio, const QJsonObject& extra)
{
    QJsonObject body = m_config;
    for (const QString& key : hostOwnedConfigKeys)
        body.remove(key);
    if (!name.isEmpty())
        body.insert(nameKey, name);
    if (!outputName.isEmpty())
        body.insert(outputNameKey, outputName);
    if (streamAudio)
        body.insert(streamAudioKey,
                    *streamAudio ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    insertAll(body, extra);
    // Set before sending, so any change made before the reply parks instead of posting over this
    // write.
    m_configWriteInFlight = true;
    sendPost(QStringLiteral("/api/config"), body, RequestKind::WorkstationSettings);
}
