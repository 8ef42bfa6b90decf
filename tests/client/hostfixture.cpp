/*
 * Prepares the host for each client test. The constructor points TESSALINE_CONFIG_DIR and
 * TESSALINE_CREDENTIAL_TARGET at this fixture's folder and its own target. startHost writes the
 * shared key and certificate into that folder and then starts m_host. provideCredentials registers
 * a user with the host and stores the same user and password under the fixture's target. The
 * destructor stops the host and clears both variables.
 */
#include "hostfixture.h"

#include "certificatefactory.h"
#include "certificatestore.h"
#include "credentialstore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Counts fixtures within the process so each gets its own credential target; the second fixture in
// process 4242 ends in test-4242-2.
int fixturesMade = 0;

// Making an RSA key costs a good part of a test's time, so every fixture's
// host finds the same identity kept in its folder.
const CertificateIdentity& sharedIdentity()
{
    // Made on first use and reused by every later fixture in the process.
    static const CertificateIdentity identity = [] {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        return CertificateFactory::selfSigned(QStringLiteral("Korvanta Tessaline"), now.addDays(-1),
                                              now.addYears(1));
    }();
    return identity;
}

} // namespace

bool HostFixture::writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // Creates the parent folders first, and counts a short write as a failure.
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(content) == content.size();
}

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
    const CertificateStore store(m_configDir.path());
    // Key and certificate are written before m_host.start is called, and the && chain stops at the
    // first step that fails.
    return writeFile(store.keyPath(), sharedIdentity().key.toPem()) &&
           writeFile(store.certificatePath(), sharedIdentity().certificate.toPem()) &&
           m_host.start(m_configDir.path());
}

bool HostFixture::provideCredentials(const QString& user, const QByteArray& password)
{
    // The password is registered with the host as text decoded from UTF-8, while the stored record
    // receives the raw bytes.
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
