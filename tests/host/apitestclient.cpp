/*
 * Runs each request synchronously: get and both post overloads end in send, which builds an HTTPS
 * request to the fixed local port, applies the stored authorization, trust and timeout, then waits
 * for the reply and copies it into an ApiResult. Set credentials and the timeout before the
 * requests they should affect.
 */
#include "apitestclient.h"

#include <QBuffer>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QSslConfiguration>

ApiTestClient::ApiTestClient(const QSslCertificate& trusted) : m_trusted(trusted) {}

void ApiTestClient::setCredentials(const QByteArray& user, const QByteArray& password)
{
    // Basic scheme, base64 of user:password; user a with password b gives the value Basic YTpi.
    setAuthorization("Basic " + (user + ':' + password).toBase64());
}

void ApiTestClient::setAuthorization(const QByteArray& authorization)
{
    m_authorization = authorization;
}

void ApiTestClient::setTransferTimeout(int milliseconds)
{
    m_transferTimeout = milliseconds;
}

ApiResult ApiTestClient::get(const QString& path)
{
    return send("GET", path);
}

ApiResult ApiTestClient::post(const QString& path, const QByteArray& body)
{
    return send("POST", path, body);
}

ApiResult ApiTestClient::post(const QString& path, const QJsonObject& body)
{
    return post(path, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

ApiResult ApiTestClient::send(const QByteArray& method, const QString& path, const QByteArray& body)
{
    QNetworkRequest request(QUrl("https://127.0.0.1:47990" + path));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replacing the CA list with m_trusted alone means a host serving any other certificate fails
    // the handshake.
    tls.setCaCertificates({m_trusted});
    request.setSslConfiguration(tls);
    request.setTransferTimeout(m_transferTimeout);
    // Redirects are not followed, so a 302 or 307 reaches the caller with its Location header.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    if (!m_authorization.isEmpty())
        request.setRawHeader("Authorization", m_authorization);
    request.setRawHeader("User-Agent", "HostTest/1.0");
    if (method != "GET")
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");

    QBuffer data;
    data.setData(body);
    QNetworkReply* reply =
        m_network.sendCustomRequest(request, method, body.isEmpty() ? nullptr : &data);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // Waits five seconds past the transfer timeout, so a silent reply is ended by the request's
    // own timeout rather than by this wait.
    finished.wait(m_transferTimeout + 5000);

    ApiResult result;
    // Stays 0 when no HTTP answer arrived, for example after the connection was closed.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = reply->error();
    if (reply->isOpen())
        result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    delete reply;
    return result;
}
