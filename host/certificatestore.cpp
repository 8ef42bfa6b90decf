#include "certificatestore.h"

#include "certificatefactory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data, QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.setPermissions(permissions) &&
           file.write(data) == data.size() && file.commit();
}

} // namespace

CertificateStore::CertificateStore(const QString& configDir)
    : m_folder(QDir::cleanPath(configDir) + "/credentials")
{
}

QString CertificateStore::certificatePath() const
{
    return m_folder + "/cacert.pem";
}

QString CertificateStore::keyPath() const
{
    return m_folder + "/cakey.pem";
}

std::optional<CertificateIdentity> CertificateStore::loadOrCreate() const
{
    if (const auto kept = load())
        return kept;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const CertificateIdentity identity =
        CertificateFactory::selfSigned("Korvanta Tessaline", now.addDays(-1), now.addYears(10));
    if (identity.certificate.isNull() || !save(identity))
        return std::nullopt;
    return identity;
}

std::optional<CertificateIdentity> CertificateStore::load() const
{
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromData(readFile(certificatePath()), QSsl::Pem);
    if (certificates.isEmpty())
        return std::nullopt;
    const CertificateIdentity identity{
        certificates.first(), QSslKey(readFile(keyPath()), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey)};
    const bool valid = identity.certificate.expiryDate() > QDateTime::currentDateTimeUtc() &&
                       CertificateFactory::isKeyPair(identity);
    return valid ? std::optional(identity) : std::nullopt;
}

// The key is written before the certificate, so that a certificate on disk
// always has its key beside it.
bool CertificateStore::save(const CertificateIdentity& identity) const
{
    return QDir().mkpath(m_folder) &&
           writeFile(keyPath(), identity.key.toPem(), QFile::ReadOwner | QFile::WriteOwner) &&
           writeFile(certificatePath(), identity.certificate.toPem(),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}
