/*
 * Holds the API's single user name and password pair as a PBKDF2-HMAC-SHA256 key with a random
 * salt, checks offered pairs and HTTP Basic headers against it, and converts it to and from JSON.
 * A check derives a key from the offered password with the stored salt and iteration count and
 * compares it to the stored key. A pair read back by fromJson is therefore checked exactly as one
 * built from a password.
 */
#include "hostcredentials.h"

#include <QRandomGenerator>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>

namespace {

constexpr auto Algorithm = "PBKDF2-HMAC-SHA256";
// Every request is checked against the key, so one derivation must stay
// within a few milliseconds.
constexpr int Iterations = 10000;
// A damaged count must not make every request take seconds.
constexpr int MaximumIterations = 1000000;
constexpr qsizetype SaltSize = 16;
constexpr qsizetype KeySize = 32;

QByteArray newSalt()
{
    // Four 32-bit words make the 16 bytes, because fillRange fills whole words; the cast then
    // reads those same 16 bytes.
    std::array<quint32, SaltSize / sizeof(quint32)> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), SaltSize);
}

std::optional<QByteArray> fromBase64(const QJsonValue& value)
{
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? std::optional(decoded.decoded) : std::nullopt;
}

} // namespace

// m_key must come last because the header declares it after m_salt and m_iterations, which
// derivedKey reads; reordering the fields would derive the key before they are set.
HostCredentials::HostCredentials(const QString& user, const QString& password)
    : m_user(user), m_salt(newSalt()), m_iterations(Iterations), m_key(derivedKey(password))
{
}

bool HostCredentials::isSet() const
{
    return !m_user.isEmpty();
}

QString HostCredentials::user() const
{
    return m_user;
}

QByteArray HostCredentials::derivedKey(const QString& password) const
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(KeySize, Qt::Uninitialized);
    const int derived = PKCS5_PBKDF2_HMAC(
        utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char*>(m_salt.data()),
        int(m_salt.size()), m_iterations, EVP_sha256(), int(key.size()),
        reinterpret_cast<unsigned char*>(key.data()));
    // On failure the key is empty; the stored key has KeySize bytes, so matches then fails its
    // size check.
    return derived == 1 ? key : QByteArray();
}

// The keys are compared in full whatever their first difference, so the time
// taken tells nothing about the password.
bool HostCredentials::matches(const QString& user, const QString& password) const
{
    if (!isSet())
        return false;
    // The key is derived whatever user name is offered, and the name is compared only after the
    // key.
    const QByteArray key = derivedKey(password);
    const bool sameKey =
        key.size() == m_key.size() && CRYPTO_memcmp(key.data(), m_key.data(), key.size()) == 0;
    return sameKey && user == m_user;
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
    // The split is at the first colon: "admin:pa:ss" gives user "admin" and password "pa:ss". A
    // password may hold colons but a user name may not.
    const qsizetype colon = decoded.decoded.indexOf(':');
    return colon >= 0 && matches(QString::fromUtf8(decoded.decoded.left(colon)),
                                 QString::fromUtf8(decoded.decoded.mid(colon + 1)));
}

QJsonObject HostCredentials::toJson() const
{
    return {{"user", m_user},
            {"algorithm", Algorithm},
            {"iterations", m_iterations},
            {"salt", QString::fromLatin1(m_salt.toBase64())},
            {"key", QString::fromLatin1(m_key.toBase64())}};
}

std::optional<HostCredentials> HostCredentials::fromJson(const QJsonObject& json)
{
    const std::optional<QByteArray> salt = fromBase64(json.value("salt"));
    const std::optional<QByteArray> key = fromBase64(json.value("key"));
    HostCredentials credentials;
    credentials.m_user = json.value("user").toString();
    // A missing or non-numeric count reads as 0 and fails the range check below.
    credentials.m_iterations = json.value("iterations").toInt();
    // The salt may be longer than a new one but not shorter; the key must have exactly KeySize
    // bytes, the length derivedKey produces.
    const bool valid = credentials.isSet() && json.value("algorithm").toString() == Algorithm &&
                       credentials.m_iterations > 0 &&
                       credentials.m_iterations <= MaximumIterations && salt &&
                       salt->size() >= SaltSize && key && key->size() == KeySize;
    if (!valid)
        return std::nullopt;
    credentials.m_salt = *salt;
    credentials.m_key = *key;
    return credentials;
}
