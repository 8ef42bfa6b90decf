#pragma once

#include "certificateidentity.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Makes RSA 2048 / SHA-256 certificates for the host and for tests. Every
// function returns an identity with a null certificate when OpenSSL fails.
class CertificateFactory
{
public:
    // A self-signed server certificate valid for localhost and 127.0.0.1.
    static CertificateIdentity selfSigned(const QString& commonName, const QDateTime& notBefore,
                                          const QDateTime& notAfter);
    // A self-signed server certificate valid only for the given alternative
    // names, written as OpenSSL takes them ("DNS:host.example").
    static CertificateIdentity selfSignedFor(const QString& commonName,
                                             const QByteArray& alternativeNames,
                                             const QDateTime& notBefore, const QDateTime& notAfter);
    // A certificate authority valid for ten years from now.
    static CertificateIdentity authority(const QString& commonName);
    // A server certificate for localhost and 127.0.0.1, signed by the issuer.
    static CertificateIdentity signedBy(const CertificateIdentity& issuer,
                                        const QString& commonName, const QDateTime& notBefore,
                                        const QDateTime& notAfter);
    // Whether the key is the private key of the certificate.
    static bool isKeyPair(const CertificateIdentity& identity);
};
