#include "hostfixture.h"

#include "credentialstore.h"

#include <QCoreApplication>

namespace {

int fixturesMade = 0;

} // namespace

HostFixture::HostFixture()
    : m_credentialTarget(QStringLiteral("KorvantaTessaline/test-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++fixturesMade))
{
    qputenv("TESSALINE_CONFIG_DIR", m_configDir.path().toUtf8());
    qputenv("TESSALINE_CREDENTIAL_TARGET", m_credentialTarget.toUtf8());
}

HostFixture::~HostFixture()
{
    m_host.stop();
    qunsetenv("TESSALINE_CONFIG_DIR");
    qunsetenv("TESSALINE_CREDENTIAL_TARGET");
}

QString HostFixture::certificatePath() const
{
    return m_configDir.filePath(QStringLiteral("credentials/cacert.pem"));
}

bool HostFixture::startHost()
{
    return m_host.start(m_configDir.path());
}

bool HostFixture::provideCredentials(const QString& user, const QByteArray& password)
{
    m_host.registerCredentials(user, QString::fromUtf8(password));
    return storeRecord(user, password);
}

bool HostFixture::storeRecord(const QString& user, const QByteArray& password) const
{
    return CredentialStore::write(m_credentialTarget.toStdWString(),
                                  {user.toStdWString(), password.toStdString()});
}

QStringList HostFixture::requestLines() const
{
    QStringList lines;
    for (const RecordedRequest& request : m_host.requests())
        lines << QString::fromLatin1(request.method) + u' ' + request.path;
    return lines;
}
