#pragma once

#include "apireply.h"

#include <QAbstractHttpServer>

#include <functional>

// Hands every request, whatever its path or method, to one function and
// delivers the reply that it returns.
class ApiServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    using RequestHandler = std::function<ApiReply(const QHttpServerRequest&)>;

    explicit ApiServer(RequestHandler handler, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    RequestHandler m_handler;
};
