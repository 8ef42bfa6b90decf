#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>

// What one finished request brought back.
struct ApiResult
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QByteArray header(const QByteArray& name) const;
};

// Sends requests to the host on 127.0.0.1:47990, trusting only the given
// certificate, and waits for each answer.
class ApiTestClient
{
public:
    explicit ApiTestClient(const QSslCertificate& trusted);

    void setCredentials(const QByteArray& user, const QByteArray& password);
    void setAuthorization(const QByteArray& authorization);
    void setTransferTimeout(int milliseconds);

    ApiResult get(const QString& path);
    ApiResult post(const QString& path, const QByteArray& body);
    ApiResult post(const QString& path, const QJsonObject& body);
    ApiResult send(const QByteArray& method, const QString& path, const QByteArray& body = {});

    QNetworkAccessManager& network() { return m_network; }

private:
    QSslCertificate m_trusted;
    QByteArray m_authorization;
    int m_transferTimeout = 5000;
    QNetworkAccessManager m_network;
};
