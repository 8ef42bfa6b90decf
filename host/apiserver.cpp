/*
 * Passes each parsed request to the stored handler and acts on the reply's delivery mode: it
 * writes status line, headers and body, aborts the socket, or writes nothing.
 */
#include "apiserver.h"

#include <QHttpServerResponder>
#include <QTcpSocket>

ApiServer::ApiServer(RequestHandler handler, QObject* parent)
    : QAbstractHttpServer(parent), m_handler(std::move(handler))
{
}

bool ApiServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const ApiReply reply = m_handler(request);
    switch (reply.delivery()) {
    case ApiReply::Delivery::CloseConnection:
        socket->abort();
        break;
    // The socket stays open with nothing written to it.
    case ApiReply::Delivery::NoAnswer:
        break;
    case ApiReply::Delivery::Answer: {
        QHttpServerResponder responder = makeResponder(request, socket);
        responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status()));
        for (const auto& [name, value] : reply.headers())
            responder.writeHeader(name, value);
        responder.writeBody(reply.body());
        break;
    }
    }
    // Returning true claims every request, so the server never falls back to missingHandler.
    return true;
}

void ApiServer::missingHandler(const QHttpServerRequest&, QTcpSocket*)
{
    // Unreachable: handleRequest takes every request.
}
