#pragma once

#include <QByteArray>
#include <QString>

// The one user name and password pair that the API accepts.
class HostCredentials
{
public:
    bool isSet() const;
    void set(const QString& user, const QString& password);
    bool matches(const QString& user, const QString& password) const;
    // Whether an Authorization header value carries the registered pair.
    bool authorizes(const QByteArray& authorization) const;

private:
    QString m_user;
    QString m_password;
};
