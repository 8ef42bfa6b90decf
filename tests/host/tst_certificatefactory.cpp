/*
 * Checks the certificates CertificateFactory makes: a self-signed identity with the requested
 * dates, names and 2048-bit RSA key, an authority marked as CA with about ten years of validity, a
 * certificate issued by that authority, and isKeyPair refusing mismatched or empty halves.
 * Signatures are checked by parsing both certificates with OpenSSL and testing the issuer's public
 * key against the subject.
 */
#include "certificatefactory.h"

#include <QSslCertificateExtension>
#include <QTest>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// Returns the value of the first extension with the given name, or an invalid QVariant when none
// matches.
QVariant extension(const QSslCertificate& certificate, const QString& name)
{
    for (const QSslCertificateExtension& extension : certificate.extensions()) {
        if (extension.name() == name)
            return extension.value();
    }
    return {};
}

// Whether the issuer's key made the certificate's signature.
bool isSignedBy(const QSslCertificate& certificate, const QSslCertificate& issuer)
{
    // Parses one PEM certificate from a memory BIO; the unique_ptr deleters free both the BIO and
    // the X509, and a parse failure yields a null pointer.
    const auto read = [](const QByteArray& pem) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(
            BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
        return std::unique_ptr<X509, decltype(&X509_free)>(
            PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), &X509_free);
    };
    const QByteArray certificatePem = certificate.toPem();
    const QByteArray issuerPem = issuer.toPem();
    const auto subject = read(certificatePem);
    const auto signer = read(issuerPem);
    // X509_verify returns 1 only for a good signature; 0, a negative error or a failed parse all
    // count as not signed.
    return subject && signer && X509_verify(subject.get(), X509_get0_pubkey(signer.get())) == 1;
}

} // namespace

class TestCertificateFactory : public QObject
{
    Q_OBJECT

private slots:
    void selfSignedServesLocalhost();
    void authorityIsACertificateAuthority();
    void signedByChainsToTheIssuer();
    void isKeyPairTellsMatchingKeys();

private:
    // Taken once when the test object is built, so every test measures against the same moment.
    const QDateTime m_now = QDateTime::currentDateTimeUtc();
};

void TestCertificateFactory::selfSignedServesLocalhost()
{
    // Validity dates hold whole seconds, so the milliseconds are dropped for the exact comparisons
    // below; 12:00:00.437 becomes 12:00:00.000.
    const QDateTime notBefore = m_now.addDays(-3).addMSecs(-m_now.time().msec());
    const QDateTime notAfter = m_now.addDays(-1).addMSecs(-m_now.time().msec());

    const CertificateIdentity identity =
        CertificateFactory::selfSigned("Expired host", notBefore, notAfter);

    const QSslCertificate& certificate = identity.certificate;
    QVERIFY(!certificate.isNull());
    QVERIFY(certificate.isSelfSigned());
    QCOMPARE(certificate.subjectInfo(QSslCertificate::CommonName), QStringList{"Expired host"});
    QCOMPARE(certificate.effectiveDate(), notBefore);
    QCOMPARE(certificate.expiryDate(), notAfter);
    const auto names = certificate.subjectAlternativeNames();
    QCOMPARE(names.values(QSsl::DnsEntry), QStringList{"localhost"});
    QCOMPARE(names.values(QSsl::IpAddressEntry), QStringList{"127.0.0.1"});
    QCOMPARE(certificate.publicKey().algorithm(), QSsl::Rsa);
    QCOMPARE(certificate.publicKey().length(), 2048);
    QVERIFY(certificate.toText().contains("sha256WithRSAEncryption"));
    QVERIFY(!identity.key.isNull());
    QVERIFY(CertificateFactory::isKeyPair(identity));
}

void TestCertificateFactory::authorityIsACertificateAuthority()
{
    const CertificateIdentity authority = CertificateFactory::authority("Private authority");

    QVERIFY(authority.certificate.isSelfSigned());
    QCOMPARE(extension(authority.certificate, "basicConstraints").toMap().value("ca"),
             QVariant(true));
    // Expiry must fall between two days before and one day after m_now plus ten years.
    QVERIFY(authority.certificate.expiryDate() > m_now.addYears(10).addDays(-2));
    QVERIFY(authority.certificate.expiryDate() <= m_now.addYears(10).addDays(1));
    QVERIFY(CertificateFactory::isKeyPair(authority));
}

void TestCertificateFactory::signedByChainsToTheIssuer()
{
    const CertificateIdentity authority = CertificateFactory::authority("Private authority");

    const CertificateIdentity server = CertificateFactory::signedBy(
        authority, "Signed host", m_now.addDays(-1), m_now.addDays(30));

    QVERIFY(!server.certificate.isNull());
    QVERIFY(!server.certificate.isSelfSigned());
    QCOMPARE(server.certificate.issuerInfo(QSslCertificate::CommonName),
             QStringList{"Private authority"});
    QVERIFY(isSignedBy(server.certificate, authority.certificate));
    // The server's own key must not verify its certificate, so the helper really tells issuers
    // apart.
    QVERIFY(!isSignedBy(server.certificate, server.certificate));
    QCOMPARE(server.certificate.subjectAlternativeNames().values(QSsl::IpAddressEntry),
             QStringList{"127.0.0.1"});
    QVERIFY(CertificateFactory::isKeyPair(server));
}

void TestCertificateFactory::isKeyPairTellsMatchingKeys()
{
    const CertificateIdentity first =
        CertificateFactory::selfSigned("First", m_now.addDays(-1), m_now.addDays(1));
    const CertificateIdentity second =
        CertificateFactory::selfSigned("Second", m_now.addDays(-1), m_now.addDays(1));

    // One identity's certificate with another's key, or either half paired with an empty one, must
    // be refused.
    QVERIFY(!CertificateFactory::isKeyPair({first.certificate, second.key}));
    QVERIFY(!CertificateFactory::isKeyPair({first.certificate, QSslKey()}));
    QVERIFY(!CertificateFactory::isKeyPair({QSslCertificate(), first.key}));
}

QTEST_GUILESS_MAIN(TestCertificateFactory)
#include "tst_certificatefactory.moc"
