/*
 * Keeps the host's own certificate and key as PEM files and replaces them when they are unusable.
 * loadOrCreate tries load first, and only when that fails makes a fresh self-signed identity and
 * saves it before returning it.
 */
#include "certificatestore.h"

#include "certificatefactory.h"
#include "storedfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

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
    // A replacement is made when the files are missing, expired or mismatched, valid from a day
    // ago until ten years ahead.
    const CertificateIdentity identity =
        CertificateFactory::selfSigned("Korvanta Tessaline", now.addDays(-1), now.addYears(10));
    if (identity.certificate.isNull() || !save(identity))
        return std::nullopt;
    return identity;
}

std::optional<CertificateIdentity> CertificateStore::load() const
{
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromData(StoredFile::read(certificatePath()), QSsl::Pem);
    if (certificates.isEmpty())
        return std::nullopt;
    const CertificateIdentity identity{
        certificates.first(),
        QSslKey(StoredFile::read(keyPath()), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey)};
    // Only the expiry and the key match are checked, so an unreadable or foreign key file fails
    // through isKeyPair.
    const bool valid = identity.certificate.expiryDate() > QDateTime::currentDateTimeUtc() &&
                       CertificateFactory::isKeyPair(identity);
    return valid ? std::optional(identity) : std::nullopt;
}

// The key is written before the certificate, so that a certificate on disk
// always has its key beside it.
bool CertificateStore::save(const CertificateIdentity& identity) const
{
    // The key file is owner-only, while the certificate is also readable by group and others. If
    // the key is written but the certificate is not, save returns false and loadOrCreate returns
    // nothing.
    return StoredFile::write(keyPath(), identity.key.toPem(),
                             QFile::ReadOwner | QFile::WriteOwner) &&
           StoredFile::write(certificatePath(), identity.certificate.toPem(),
                             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                 QFile::ReadOther);
}
