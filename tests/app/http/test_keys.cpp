/*
 * Makes throwaway RSA keys and a self-signed certificate with OpenSSL and hands them out as PEM
 * bytes or as a Qt TLS configuration. Keys are written into memory BIOs, which drain() turns into
 * byte arrays. The encryption pair is made once and shared, while each TLS configuration gets a
 * new key of its own. Failures in key generation, PKCS#1 encoding and signing throw, whereas
 * decryption reports failure as an empty array.
 */
#include "tests/app/http/test_keys.h"

#include <QSslCertificate>
#include <QSslKey>

#include <openssl/bio.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace qelmor::testing {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Takes ownership of the BIO and frees it. The bytes are copied out first because data points into
// the BIO's own buffer.
QByteArray drain(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    QByteArray out(data, static_cast<qsizetype>(length));
    BIO_free(bio);
    return out;
}

Key generate() {
    Key key(EVP_RSA_gen(2048), &EVP_PKEY_free);
    if (!key) throw std::runtime_error("RSA key generation failed");
    return key;
}

// No cipher or passphrase is passed, so the PEM is unencrypted and can be read back without a
// password.
QByteArray privatePemOf(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    return drain(bio);
}

TestKeyPair makePair() {
    const Key key = generate();
    TestKeyPair pair;
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key.get());
    pair.publicPem = drain(bio);
    pair.privatePem = privatePemOf(key.get());

    // "type-specific" selects the RSA-only PKCS#1 layout. PEM_write_bio_PUBKEY above wraps the
    // same key in the general SubjectPublicKeyInfo form.
    OSSL_ENCODER_CTX* encoder = OSSL_ENCODER_CTX_new_for_pkey(key.get(), OSSL_KEYMGMT_SELECT_PUBLIC_KEY,
                                                              "PEM", "type-specific", nullptr);
    unsigned char* data = nullptr;
    size_t length = 0;
    // With data null on entry, the encoder allocates the buffer itself. The caller owns it and
    // releases it with OPENSSL_free.
    if (encoder == nullptr || OSSL_ENCODER_to_data(encoder, &data, &length) != 1)
        throw std::runtime_error("PKCS#1 encoding failed");
    pair.publicPkcs1Pem = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    OPENSSL_free(data);
    OSSL_ENCODER_CTX_free(encoder);
    return pair;
}

} // namespace

const TestKeyPair& testKeyPair() {
    // Built on the first call, and later calls return the same object. Text encrypted with
    // publicPem therefore stays readable with privatePem throughout the run.
    static const TestKeyPair pair = makePair();
    return pair;
}

QByteArray decryptWithPrivateKey(const QByteArray& privatePem, const QByteArray& sealed) {
    // The BIO reads straight from privatePem without copying it, so it is freed while that array
    // is still alive.
    BIO* bio = BIO_new_mem_buf(privatePem.constData(), static_cast<int>(privatePem.size()));
    Key key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr), &EVP_PKEY_free);
    BIO_free(bio);
    if (!key) return {};
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                                        &EVP_PKEY_CTX_free);
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
    size_t length = 0;
    // Passing a null output makes this decrypt call report only the largest possible size, 256
    // bytes for a 2048-bit key.
    if (EVP_PKEY_decrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_decrypt(context.get(), nullptr, &length, in, static_cast<size_t>(sealed.size())) != 1)
        return {};
    QByteArray out(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char*>(out.data()), &length, in,
                         static_cast<size_t>(sealed.size())) != 1)
        return {};
    // The second call has put the true length into length. A five-byte text shrinks the 256-byte
    // buffer to 5.
    out.resize(static_cast<qsizetype>(length));
    return out;
}

QSslConfiguration untrustedServerConfiguration() {
    const Key key = generate();
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), &X509_free);
    // The field counts from zero, so 2 means X.509 version 3.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    // Valid from an hour ago until a day from now, so a small clock difference does not make the
    // certificate "not yet valid".
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    // Points into the certificate, which keeps ownership, so the name is not freed here.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    // Has to come after all fields are set, because the signature covers them. It returns the
    // signature's size, and zero means failure.
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("signing failed");
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate.get());
    const QByteArray certificatePem = drain(bio);

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(certificatePem, QSsl::Pem));
    configuration.setPrivateKey(QSslKey(privatePemOf(key.get()), QSsl::Rsa, QSsl::Pem));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // the server asks for no client certificate
    return configuration;
}

} // namespace qelmor::testing
