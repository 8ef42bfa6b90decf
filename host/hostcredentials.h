#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The one user name and password pair that the API accepts. Of the password
// only a key derived with a random salt is held, so the pair can be kept on disk.
class HostCredentials
{
public:
    HostCredentials() = default;
    HostCredentials(const QString& user, const QString& password);

    bool isSet() const;
    QString user() const;
    bool matches(const QString& user, const QString& password) const;
    // Whether an Authorization header value carries the registered pair.
    bool authorizes(const QByteArray& authorization) const;

    QJsonObject toJson() const;
    // Nothing when a field is missing, malformed or out of its range.
    static std::optional<HostCredentials> fromJson(const QJsonObject& json);

private:
    QByteArray derivedKey(const QString& password) const;

    QString m_user;
    QByteArray m_salt;
    int m_iterations = 0;
    QByteArray m_key;
};
