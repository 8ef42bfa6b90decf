/*
 * Turns each management request into an ApiReply. handle first checks the Authorization header
 * against the host's credentials, except on the password path. It then walks the static route
 * table by path and method, parses a JSON object body for POST routes and calls the matching
 * member handler. Handlers check body fields with hasTypes or settingsAsText, call one HostState
 * operation and map its result to done or an error reply. All state lives in the HostState
 * reference, and the endpoints keep nothing between requests.
 */
#include "apiendpoints.h"

#include "hoststate.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

#include <algorithm>
#include <optional>

namespace {

using Method = QHttpServerRequest::Method;

// Shared by the route table and by handle, which exempts this one path from authentication so that
// the first pair can be registered.
constexpr auto PasswordPath = "/api/password";

// Returns nothing both for malformed JSON and for valid JSON that is not an object, such as an
// array or a bare number, so handlers always receive an object.
std::optional<QJsonObject> bodyObject(const QHttpServerRequest& request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// True when every listed key is present with exactly this type. A missing key reads as Undefined
// and fails, any JSON number has type Double rather than String, and an empty key list is true.
bool hasTypes(const QJsonObject& body, const QStringList& keys, QJsonValue::Type type)
{
    return std::all_of(keys.begin(), keys.end(),
                       [&](const QString& key) { return body.value(key).type() == type; });
}

// The host keeps every setting as text, as its configuration file does.
std::optional<QJsonObject> settingsAsText(const QJsonObject& body)
{
    // Converts every value or none: a single null, array or object rejects the whole body, so no
    // partial configuration is written. Example: {"a": 3, "b": 0.25, "c": false} becomes {"a":
    // "3", "b": "0.25", "c": "false"}, because shortest 'g' formatting drops a trailing .0.
    QJsonObject settings;
    for (auto it = body.begin(); it != body.end(); ++it) {
        const QJsonValue value = it.value();
        if (value.isString())
            settings.insert(it.key(), value);
        else if (value.isDouble())
            settings.insert(it.key(),
                            QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
        else if (value.isBool())
            settings.insert(it.key(), value.toBool() ? "true" : "false");
        else
            return std::nullopt;
    }
    return settings;
}

// Only GET and POST appear in Routes, so every other method is named POST. The name fills the
// Allow header of a 405 reply.
QByteArray methodName(Method method)
{
    return method == Method::Get ? "GET" : "POST";
}

} // namespace

// Searched in order by handle. A path may appear once per method, as /api/config does for GET and
// POST, and the methods of same-path entries that do not match are collected for the Allow header.
const ApiEndpoints::Route ApiEndpoints::Routes[] = {
    {"/api/status", Method::Get, &ApiEndpoints::status},
    {"/api/clients/list", Method::Get, &ApiEndpoints::clients},
    {"/api/config", Method::Get, &ApiEndpoints::config},
    {"/api/config", Method::Post, &ApiEndpoints::writeConfig},
    {"/api/pending-connect", Method::Get, &ApiEndpoints::pendingConnect},
    {"/api/connect-decision", Method::Post, &ApiEndpoints::connectDecision},
    {"/api/clients/unpair", Method::Post, &ApiEndpoints::unpair},
    {"/api/sharing/stop", Method::Post, &ApiEndpoints::stopSharing},
    {"/api/restart", Method::Post, &ApiEndpoints::restart},
    {"/api/reset-display-device-persistence", Method::Post, &ApiEndpoints::resetDisplay},
    {PasswordPath, Method::Post, &ApiEndpoints::password},
};

ApiEndpoints::ApiEndpoints(HostState& state) : m_state(state) {}

ApiReply ApiEndpoints::handle(const QHttpServerRequest& request) const
{
    const QString path = request.url().path();
    // Authentication runs before routing, so an unauthenticated request to an unknown path gets
    // 401 rather than 404.
    if (path != PasswordPath && !m_state.credentials().authorizes(request.value("Authorization")))
        return ApiReply::error(401, "authentication required")
            .addHeader("WWW-Authenticate", "Basic realm=\"Korvanta Tessaline\"");

    // Example: a DELETE to /api/config matches both config entries by path and neither by method,
    // so allowed becomes GET, POST and the reply is 405 with Allow: GET, POST.
    QByteArrayList allowed;
    for (const Route& route : Routes) {
        if (path != route.path)
            continue;
        if (route.method != request.method()) {
            allowed.append(methodName(route.method));
            continue;
        }
        // GET bodies are never parsed; the handler receives an empty object.
        if (route.method == Method::Get)
            return (this->*route.handler)(request, {});
        // The body is parsed only after a route matched, so a bad body sent to an unknown path
        // still yields 404.
        const std::optional<QJsonObject> body = bodyObject(request);
        if (!body)
            return ApiReply::error(400, "the request body must be a JSON object");
        return (this->*route.handler)(request, *body);
    }
    // Empty only when no route had this path at all.
    if (allowed.isEmpty())
        return ApiReply::error(404, "no such endpoint");
    return ApiReply::error(405, "method not allowed").addHeader("Allow", allowed.join(", "));
}

ApiReply ApiEndpoints::status(const QHttpServerRequest&, const QJsonObject&) const
{
    return ApiReply::json(m_state.status());
}

ApiReply ApiEndpoints::clients(const QHttpServerRequest&, const QJsonObject&) const
{
    // Wraps the device array under named_certs beside a true status flag, while the other GET
    // handlers pass HostState's object through unchanged.
    return ApiReply::json({{"named_certs", m_state.devices()}, {"status", true}});
}

ApiReply ApiEndpoints::config(const QHttpServerRequest&, const QJsonObject&) const
{
    return ApiReply::json(m_state.config());
}

ApiReply ApiEndpoints::pendingConnect(const QHttpServerRequest&, const QJsonObject&) const
{
    return ApiReply::json(m_state.pendingConnect());
}

ApiReply ApiEndpoints::connectDecision(const QHttpServerRequest&, const QJsonObject& body) const
{
    // All three fields must be present with the right type; a missing remember is rejected rather
    // than treated as false.
    if (!hasTypes(body, {"requestId"}, QJsonValue::String) ||
        !hasTypes(body, {"allow", "remember"}, QJsonValue::Bool))
        return ApiReply::error(
            400, "requestId must be a string and allow and remember must be booleans");
    // The values go to decideConnect unchanged, and any false result from it is reported as an
    // unknown request (404).
    if (!m_state.decideConnect(body.value("requestId").toString(), body.value("allow").toBool(),
                               body.value("remember").toBool()))
        return ApiReply::error(404, "no such connection request");
    return ApiReply::done();
}

ApiReply ApiEndpoints::unpair(const QHttpServerRequest&, const QJsonObject& body) const
{
    if (!hasTypes(body, {"uuid"}, QJsonValue::String))
        return ApiReply::error(400, "uuid must be a string");
    // A false result from removeDevice is reported as 404, not as a server error.
    if (!m_state.removeDevice(body.value("uuid").toString()))
        return ApiReply::error(404, "no such device");
    return ApiReply::done();
}

ApiReply ApiEndpoints::stopSharing(const QHttpServerRequest&, const QJsonObject&) const
{
    m_state.stopSharing();
    return ApiReply::done();
}

// A real host restarts its process, so the request is never answered.
ApiReply ApiEndpoints::restart(const QHttpServerRequest&, const QJsonObject&) const
{
    m_state.restartSharing();
    // The reply carries no status or body of its own. ApiServer aborts the socket, so the client
    // sees a dropped connection after the restart was triggered.
    return ApiReply::withDelivery(ApiReply::Delivery::CloseConnection);
}

ApiReply ApiEndpoints::resetDisplay(const QHttpServerRequest&, const QJsonObject&) const
{
    m_state.resetDisplaySettings();
    return ApiReply::done();
}

ApiReply ApiEndpoints::writeConfig(const QHttpServerRequest&, const QJsonObject& body) const
{
    // Conversion happens before setConfig, so a rejected body leaves the configuration untouched.
    const std::optional<QJsonObject> settings = settingsAsText(body);
    if (!settings)
        return ApiReply::error(400, "configuration values must be text, numbers or booleans");
    // The converted object is handed over whole; how it combines with existing settings is decided
    // by HostState::setConfig.
    m_state.setConfig(*settings);
    return ApiReply::done();
}

// The first pair may be registered only from this machine and only with
// empty current credentials. After that a change must prove the current
// pair, in the body or in the request's own Authorization header.
ApiReply ApiEndpoints::password(const QHttpServerRequest& request, const QJsonObject& body) const
{
    // All five keys must be strings, even when empty, so a first registration still sends empty
    // current fields.
    if (!hasTypes(body,
                  {"currentUsername", "currentPassword", "newUsername", "newPassword",
                   "confirmNewPassword"},
                  QJsonValue::String))
        return ApiReply::error(400, "currentUsername, currentPassword, newUsername, newPassword "
                                    "and confirmNewPassword must be strings");
    const QString user = body.value("newUsername").toString();
    const QString password = body.value("newPassword").toString();
    // The new pair is checked before any credential test, so a malformed request gets 400 even
    // from an unauthenticated client.
    if (user.isEmpty() || password.isEmpty())
        return ApiReply::error(400, "the new user name and password must not be empty");
    if (password != body.value("confirmNewPassword").toString())
        return ApiReply::error(400, "the new password and its confirmation differ");

    const QString currentUser = body.value("currentUsername").toString();
    const QString currentPassword = body.value("currentPassword").toString();
    const HostCredentials& credentials = m_state.credentials();
    const bool permitted = credentials.isSet()
                               ? credentials.matches(currentUser, currentPassword) ||
                                     credentials.authorizes(request.value("Authorization"))
                               : request.remoteAddress().isLoopback() && currentUser.isEmpty() &&
                                     currentPassword.isEmpty();
    if (!permitted)
        return ApiReply::error(401, "the current credentials are wrong");
    // Registration comes only after every check passed. A false result means the pair could not be
    // kept and is reported as 500.
    if (!m_state.registerCredentials(user, password))
        return ApiReply::error(500, "the credentials cannot be kept");
    return ApiReply::done();
}
