/*
 * Records each ApiClient signal as one text line in the log. The constructor makes every
 * connection with the log as the context object, so the connections end when the log is destroyed.
 * Each line starts with a fixed word for the signal, followed by that signal's arguments.
 */
#include "signallog.h"

#include "apiclient.h"

#include <QJsonDocument>

namespace {

QString compact(const QJsonDocument& document)
{
    // Compact JSON keeps a whole array or object on one line, so a test can compare it exactly or
    // by prefix, as in "clients [{".
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

} // namespace

SignalLog::SignalLog(ApiClient& client)
{
    connect(&client, &ApiClient::statusReceived, this, [this](int sessions, bool running) {
        // The running flag prints as 1 or 0, so 2 sessions and a running application give "status
        // 2 1".
        add(QStringLiteral("status %1 %2").arg(sessions).arg(running));
    });
    connect(&client, &ApiClient::clientsReceived, this, [this](const QJsonArray& clients) {
        add(QStringLiteral("clients ") + compact(QJsonDocument(clients)));
    });
    connect(&client, &ApiClient::configReceived, this, [this](const QJsonObject& config) {
        add(QStringLiteral("config ") + compact(QJsonDocument(config)));
    });
    connect(&client, &ApiClient::pendingConnectReceived, this,
            [this](bool pending, const QString& name, const QString& requestId, const QString& code,
                   int expiresIn) {
                // The three text fields are quoted, so empty ones still show, as in "pending 1 ''
                // '' '' 0" for a reply that carries only the pending flag.
                add(QStringLiteral("pending %1 '%2' '%3' '%4' %5")
                        .arg(pending)
                        .arg(name, requestId, code)
                        .arg(expiresIn));
            });
    connect(&client, &ApiClient::actionSucceeded, this,
            [this](const QString& message) { add(QStringLiteral("success ") + message); });
    connect(&client, &ApiClient::errorOccurred, this,
            [this](const QString& message) { add(QStringLiteral("error ") + message); });
    connect(&client, &ApiClient::setupRequired, this,
            [this] { add(QStringLiteral("setupRequired")); });
    connect(&client, &ApiClient::credentialsProvisioned, this,
            [this] { add(QStringLiteral("credentialsProvisioned")); });
}
