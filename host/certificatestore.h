#pragma once

#include "certificateidentity.h"

#include <QString>

#include <optional>

// Keeps the host's identity in the "credentials" folder of its configuration
// folder: the key in cakey.pem and the certificate, first, in cacert.pem.
class CertificateStore
{
public:
    explicit CertificateStore(const QString& configDir);

    QString certificatePath() const;
    QString keyPath() const;

    // The kept identity when it is whole and still valid, otherwise a new one,
    // written before it is returned. Nothing when it cannot be written.
    std::optional<CertificateIdentity> loadOrCreate() const;

private:
    std::optional<CertificateIdentity> load() const;
    bool save(const CertificateIdentity& identity) const;

    QString m_folder;
};
