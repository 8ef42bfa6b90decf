/*
 * Declares the blocking test client; the setters change state that every later request uses, and
 * the two post overloads and get all reduce to send, whose body defaults to empty.
 */
#pragma once

#include "apiresult.h"

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSslCertificate>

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

private:
    QSslCertificate m_trusted;
    // When empty, no Authorization header is sent.
    QByteArray m_authorization;
    // Milliseconds of silence before a request is aborted; send waits five seconds longer.
    int m_transferTimeout = 5000;
    QNetworkAccessManager m_network;
};
