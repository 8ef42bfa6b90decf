/*
 * Creates RSA certificates with OpenSSL and hands them back as Qt objects. issue generates a
 * 2048-bit key and, when given an issuer, converts the issuer's Qt certificate and key to OpenSSL
 * form through PEM. makeCertificate builds and signs the X509, and toIdentity converts it and the
 * key back through PEM. OpenSSL objects are held in unique_ptrs with their free functions, so
 * every early return releases them. Failure at any step yields a default CertificateIdentity,
 * whose certificate is null.
 */
#include "certificatefactory.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

using KeyPointer = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertificatePointer = std::unique_ptr<X509, decltype(&X509_free)>;
using BioPointer = std::unique_ptr<BIO, decltype(&BIO_free)>;

// Used for every non-authority certificate unless selfSignedFor supplies other names.
constexpr auto ServerAlternativeNames = "DNS:localhost,IP:127.0.0.1";

BioPointer memoryBio()
{
    return BioPointer(BIO_new(BIO_s_mem()), &BIO_free);
}

// A read-only view: the data must outlive the BIO.
BioPointer readOnlyBio(const QByteArray& data)
{
    return BioPointer(BIO_new_mem_buf(data.constData(), int(data.size())), &BIO_free);
}

QByteArray contents(BIO* bio)
{
    char* data = nullptr;
    // The pointer refers into the BIO's own buffer; the QByteArray constructor copies it, so the
    // result stays valid after the BIO is freed.
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, size);
}

KeyPointer readKey(const QSslKey& key)
{
    // pem is declared before bio so that it is destroyed after the BIO that reads from it.
    const QByteArray pem = key.toPem();
    const BioPointer bio = readOnlyBio(pem);
    // PEM that does not parse yields a null pointer, which every caller treats as failure.
    return KeyPointer(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr),
                      &EVP_PKEY_free);
}

CertificatePointer readCertificate(const QSslCertificate& certificate)
{
    const QByteArray pem = certificate.toPem();
    const BioPointer bio = readOnlyBio(pem);
    return CertificatePointer(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), &X509_free);
}

bool addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are set in the context because values such as "hash" are computed from
    // the subject's public key.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    // -1 appends the extension. X509_add_ext stores its own copy, so the local one is freed
    // whether or not adding succeeded.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

bool setRandomSerial(X509* certificate)
{
    std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(BN_new(), &BN_free);
    // 63 random bits keep the serial below 2^63, so it is non-negative and encodes in at most
    // eight bytes.
    return serial && BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
           BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate));
}

// Describes one certificate to make; alternativeNames is ignored when isAuthority is set.
struct Blueprint
{
    QString commonName;
    QDateTime notBefore;
    QDateTime notAfter;
    bool isAuthority = false;
    QByteArray alternativeNames = ServerAlternativeNames;
};

bool addExtensions(X509* certificate, X509* signer, const Blueprint& blueprint)
{
    // An authority gets CA constraints and signing key usage but no alternative names, a server
    // certificate gets the alternative names, and both get a subject key identifier.
    if (blueprint.isAuthority)
        return addExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE") &&
               addExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
               addExtension(certificate, signer, NID_subject_key_identifier, "hash");
    return addExtension(certificate, signer, NID_subject_alt_name,
                        blueprint.alternativeNames.constData()) &&
           addExtension(certificate, signer, NID_subject_key_identifier, "hash");
}

bool setNames(X509* certificate, const QString& commonName, X509* signer)
{
    const QByteArray name = commonName.toUtf8();
    // The subject must get its CN before the issuer name is copied. For a self-signed certificate
    // the signer is the certificate itself, so copying earlier would give an empty issuer.
    return X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char*>(name.constData()), -1,
                                      -1, 0) == 1 &&
           X509_set_issuer_name(certificate, X509_get_subject_name(signer)) == 1;
}

bool setValidity(X509* certificate, const QDateTime& notBefore, const QDateTime& notAfter)
{
    return ASN1_TIME_set(X509_getm_notBefore(certificate), notBefore.toSecsSinceEpoch()) &&
           ASN1_TIME_set(X509_getm_notAfter(certificate), notAfter.toSecsSinceEpoch());
}

// Signs with the issuer's key; a null issuer makes the certificate self-signed.
CertificatePointer makeCertificate(const Blueprint& blueprint, EVP_PKEY* key, X509* issuer,
                                   EVP_PKEY* issuerKey)
{
    CertificatePointer certificate(X509_new(), &X509_free);
    // With no issuer the certificate signs itself, so its own subject becomes its issuer name.
    X509* signer = issuer ? issuer : certificate.get();
    // Version value 2 means X.509 v3, which extensions require. The public key is set before
    // addExtensions because the subject key identifier hashes it, and signing comes last because
    // the signature covers every field set before it.
    const bool made = certificate && X509_set_version(certificate.get(), 2) == 1 &&
                      setRandomSerial(certificate.get()) &&
                      X509_set_pubkey(certificate.get(), key) == 1 &&
                      setValidity(certificate.get(), blueprint.notBefore, blueprint.notAfter) &&
                      setNames(certificate.get(), blueprint.commonName, signer) &&
                      addExtensions(certificate.get(), signer, blueprint) &&
                      X509_sign(certificate.get(), issuerKey ? issuerKey : key, EVP_sha256()) != 0;
    // A failed step discards the half-built certificate and returns a null pointer, which
    // toIdentity turns into an empty identity.
    return made ? std::move(certificate) : CertificatePointer(nullptr, &X509_free);
}

CertificateIdentity toIdentity(X509* certificate, EVP_PKEY* key)
{
    const BioPointer certificateBio = memoryBio();
    const BioPointer keyBio = memoryBio();
    // A null certificate short-circuits before any PEM is written.
    if (!certificate || PEM_write_bio_X509(certificateBio.get(), certificate) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return CertificateIdentity();
    // The key is read back as RSA, matching the kind of key that generateKey creates.
    return {QSslCertificate(contents(certificateBio.get()), QSsl::Pem),
            QSslKey(contents(keyBio.get()), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey)};
}

KeyPointer generateKey()
{
    return KeyPointer(EVP_RSA_gen(2048), &EVP_PKEY_free);
}

CertificateIdentity issue(const Blueprint& blueprint, const CertificateIdentity* issuer)
{
    const KeyPointer key = generateKey();
    if (!key)
        return CertificateIdentity();
    CertificatePointer issuerCertificate(nullptr, &X509_free);
    KeyPointer issuerKey(nullptr, &EVP_PKEY_free);
    // An issuer whose certificate or key does not parse aborts the whole issue rather than falling
    // back to self-signing.
    if (issuer) {
        issuerCertificate = readCertificate(issuer->certificate);
        issuerKey = readKey(issuer->key);
        if (!issuerCertificate || !issuerKey)
            return CertificateIdentity();
    }
    const CertificatePointer certificate =
        makeCertificate(blueprint, key.get(), issuerCertificate.get(), issuerKey.get());
    return toIdentity(certificate.get(), key.get());
}

} // namespace

CertificateIdentity CertificateFactory::selfSigned(const QString& commonName,
                                                   const QDateTime& notBefore,
                                                   const QDateTime& notAfter)
{
    return issue({commonName, notBefore, notAfter}, nullptr);
}

CertificateIdentity CertificateFactory::selfSignedFor(const QString& commonName,
                                                      const QByteArray& alternativeNames,
                                                      const QDateTime& notBefore,
                                                      const QDateTime& notAfter)
{
    return issue({commonName, notBefore, notAfter, false, alternativeNames}, nullptr);
}

CertificateIdentity CertificateFactory::authority(const QString& commonName)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Example: made at noon UTC, the authority is valid from noon the day before until noon ten
    // years later.
    return issue({commonName, now.addDays(-1), now.addYears(10), true}, nullptr);
}

CertificateIdentity CertificateFactory::signedBy(const CertificateIdentity& issuer,
                                                 const QString& commonName,
                                                 const QDateTime& notBefore,
                                                 const QDateTime& notAfter)
{
    return issue({commonName, notBefore, notAfter}, &issuer);
}

bool CertificateFactory::isKeyPair(const CertificateIdentity& identity)
{
    const CertificatePointer certificate = readCertificate(identity.certificate);
    const KeyPointer key = readKey(identity.key);
    // False when either side fails to parse, as well as when the two do not match.
    return certificate && key && X509_check_private_key(certificate.get(), key.get()) == 1;
}
