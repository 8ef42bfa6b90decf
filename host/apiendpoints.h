/*
 * Declares the endpoint dispatcher: a static table of path, method and member-function pointer,
 * plus one private handler per endpoint. All handlers share one signature, so handle can call any
 * of them through the table. The class keeps only a reference to HostState, which must outlive it.
 */
#pragma once

#include "apireply.h"

#include <QHttpServerRequest>
#include <QJsonObject>

class HostState;

// The management API: authentication, routing, checking of request bodies
// and the effect of each endpoint on the host's state.
class ApiEndpoints
{
public:
    explicit ApiEndpoints(HostState& state);

    ApiReply handle(const QHttpServerRequest& request) const;

private:
    using Handler = ApiReply (ApiEndpoints::*)(const QHttpServerRequest&, const QJsonObject&) const;
    // One table entry. path is compared with the request's URL path exactly, so a trailing slash
    // or a different case does not match.
    struct Route
    {
        const char* path;
        QHttpServerRequest::Method method;
        Handler handler;
    };
    static const Route Routes[];

    static const Route* findRoute(const QString& path);

    ApiReply status(const QHttpServerRequest&, const QJsonObject&) const;
    ApiReply clients(const QHttpServerRequest&, const QJsonObject&) const;
    ApiReply config(const QHttpServerRequest&, const QJsonObject&) const;
    ApiReply pendingConnect(const QHttpServerRequest&, const QJsonObject&) const;
    ApiReply connectDecision(const QHttpServerRequest&, const QJsonObject& body) const;
    ApiReply unpair(const QHttpServerRequest&, const QJsonObject& body) const;
    ApiReply stopSharing(const QHttpServerRequest&, const QJsonObject&) const;
    ApiReply restart(const QHttpServerRequest&, const QJsonObject&) const;
    ApiReply resetDisplay(const QHttpServerRequest&, const QJsonObject&) const;
    ApiReply writeConfig(const QHttpServerRequest&, const QJsonObject& body) const;
    ApiReply password(const QHttpServerRequest& request, const QJsonObject& body) const;

    // Not owned; every handler reads or changes the host through it.
    HostState& m_state;
};
