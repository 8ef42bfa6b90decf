/*
 * Builds replies. json serializes compactly and underlies done and error, raw sets status, content
 * type and body directly, and headers adds the content headers after any added ones when the reply
 * is sent.
 */
#include "apireply.h"

#include <QJsonDocument>

ApiReply ApiReply::json(const QJsonObject& object, int status)
{
    return raw(status, "application/json", QJsonDocument(object).toJson(QJsonDocument::Compact));
}

ApiReply ApiReply::done()
{
    return json({{"status", true}});
}

ApiReply ApiReply::error(int status, const QString& message)
{
    return json({{"error", message}}, status);
}

ApiReply ApiReply::raw(int status, const QByteArray& contentType, const QByteArray& body)
{
    ApiReply reply;
    reply.m_status = status;
    reply.m_contentType = contentType;
    reply.m_body = body;
    return reply;
}

ApiReply ApiReply::withDelivery(Delivery delivery)
{
    ApiReply reply;
    reply.m_delivery = delivery;
    return reply;
}

ApiReply& ApiReply::addHeader(const QByteArray& name, const QByteArray& value)
{
    m_headers.append({name, value});
    return *this;
}

QList<QPair<QByteArray, QByteArray>> ApiReply::headers() const
{
    QList<QPair<QByteArray, QByteArray>> headers = m_headers;
    if (!m_contentType.isEmpty())
        headers.append({"Content-Type", m_contentType});
    // Content-Length is always sent, as 0 for an empty body, but Content-Type only when one was
    // set, so a withDelivery reply carries neither a type nor a body.
    headers.append({"Content-Length", QByteArray::number(m_body.size())});
    return headers;
}
