/*
 * Holds one reply as plain values: a delivery mode, a status defaulting to 200, a content type, a
 * body and extra headers kept in the order added. Replies are built through the static factories,
 * and addHeader returns the reply itself so calls can be chained.
 */
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// How the host answers one request.
class ApiReply
{
public:
    // Only Answer writes a response; with CloseConnection or NoAnswer the status, body and headers
    // go unused.
    enum class Delivery { Answer, CloseConnection, NoAnswer };

    static ApiReply json(const QJsonObject& object, int status = 200);
    static ApiReply done();
    static ApiReply error(int status, const QString& message);
    static ApiReply raw(int status, const QByteArray& contentType, const QByteArray& body);
    static ApiReply withDelivery(Delivery delivery);

    ApiReply& addHeader(const QByteArray& name, const QByteArray& value);

    Delivery delivery() const { return m_delivery; }
    int status() const { return m_status; }
    QByteArray body() const { return m_body; }
    // Every header of the answer, the content headers included.
    QList<QPair<QByteArray, QByteArray>> headers() const;

private:
    Delivery m_delivery = Delivery::Answer;
    int m_status = 200;
    QByteArray m_contentType;
    QByteArray m_body;
    QList<QPair<QByteArray, QByteArray>> m_headers;
};
