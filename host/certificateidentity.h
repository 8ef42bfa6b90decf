#pragma once

#include <QSslCertificate>
#include <QSslKey>

// A certificate together with the private key that belongs to it.
struct CertificateIdentity
{
    QSslCertificate certificate;
    QSslKey key;
};
