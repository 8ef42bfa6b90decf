#include "hostcredentials.h"

bool HostCredentials::isSet() const
{
    return !m_user.isEmpty();
}

void HostCredentials::set(const QString& user, const QString& password)
{
    m_user = user;
    m_password = password;
}

bool HostCredentials::matches(const QString& user, const QString& password) const
{
    return isSet() && user == m_user && password == m_password;
}

bool HostCredentials::authorizes(const QByteArray& authorization) const
{
    static const QByteArray scheme = "Basic ";
    if (!isSet() || !authorization.startsWith(scheme))
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(authorization.mid(scheme.size()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const qsizetype colon = decoded.decoded.indexOf(':');
    return colon >= 0 && matches(QString::fromUtf8(decoded.decoded.left(colon)),
                                 QString::fromUtf8(decoded.decoded.mid(colon + 1)));
}
