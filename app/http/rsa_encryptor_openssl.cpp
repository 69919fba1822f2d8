/*
 * Encrypts one block with an RSA public key through OpenSSL 3 functions looked up at run time. The
 * first text loads the library and fills a table of function pointers; each text then has its PEM
 * key decoded, its length checked against the key size, and is encrypted in two calls, one for the
 * size and one for the bytes. Everything after the load goes through that table, including the
 * deleters of the smart pointers and the error reporting, so loading has to come first. Failures
 * reach the caller as RsaError.
 */
#include "app/http/rsa_encryptor.h"

#include <QLibrary>

#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/rsa.h>

#include <memory>
#include <string>

namespace qelmor::app::http {

namespace {

// The program does not link libcrypto: it is opened the first time a text is
// encrypted (a signed re-send), so a start costs neither its loading nor its
// memory. The headers give every entry point its type; the list below is all
// the encryptor calls, so a call outside it does not link.
#define QELMOR_OPENSSL_FUNCTIONS(X)                                                                          \
    X(ERR_get_error)                                                                                         \
    X(ERR_clear_error)                                                                                       \
    X(ERR_error_string_n)                                                                                    \
    X(OSSL_DECODER_CTX_new_for_pkey)                                                                         \
    X(OSSL_DECODER_CTX_free)                                                                                 \
    X(OSSL_DECODER_from_data)                                                                                \
    X(EVP_PKEY_free)                                                                                         \
    X(EVP_PKEY_get_size)                                                                                     \
    X(EVP_PKEY_CTX_new)                                                                                      \
    X(EVP_PKEY_CTX_free)                                                                                     \
    X(EVP_PKEY_CTX_set_rsa_padding)                                                                          \
    X(EVP_PKEY_encrypt_init)                                                                                 \
    X(EVP_PKEY_encrypt)

// One pointer per name in the list above, typed from the OpenSSL headers. The leading :: picks the
// global function, not the member of the same name. A new OpenSSL call needs its name in the list;
// declaration and lookup follow from it.
struct Crypto {
#define QELMOR_DECLARE(name) decltype(&::name) name = nullptr;
    QELMOR_OPENSSL_FUNCTIONS(QELMOR_DECLARE)
#undef QELMOR_DECLARE
};

// The library is never unloaded: it stays for the rest of the run, as a
// linked one would, and so do the function pointers taken from it.
Crypto loadCrypto(const QString& libraryFile) {
    // A local object is enough: destroying a QLibrary does not unload the library, so the pointers
    // resolved here outlive it.
    QLibrary library(libraryFile);
    if (!library.load())
        throw RsaError("RSA encryption needs OpenSSL's libcrypto, which cannot be loaded: " +
                       library.errorString().toStdString());
    Crypto crypto;
    // Gathers all absent names before throwing, so a library that is too old is reported once with
    // its full list, separated by commas.
    std::string missing;
#define QELMOR_RESOLVE(name)                                                                                 \
    crypto.name = reinterpret_cast<decltype(&::name)>(library.resolve(#name));                               \
    if (crypto.name == nullptr) missing += (missing.empty() ? "" : ", ") + std::string(#name);
    QELMOR_OPENSSL_FUNCTIONS(QELMOR_RESOLVE)
#undef QELMOR_RESOLVE
    if (!missing.empty())
        throw RsaError("RSA encryption needs OpenSSL 3's libcrypto; " + library.fileName().toStdString() +
                       " lacks " + missing);
    return crypto;
}

class OpenSslRsaEncryptor final : public RsaEncryptor {
public:
    explicit OpenSslRsaEncryptor(QString libraryFile) : libraryFile_(std::move(libraryFile)) {}

    QByteArray encryptPkcs1v15(const QByteArray& pem, const QByteArray& plaintext) override {
        // Loaded once; a failed load is tried again on the next text.
        if (!crypto_) crypto_ = std::make_unique<Crypto>(loadCrypto(libraryFile_));
        const Crypto& c = *crypto_;
        const auto key = readPublicKey(pem);
        // The size in bytes of the largest output, which for RSA is the modulus length: a 2048-bit
        // key gives 256 and so takes up to 245 bytes of text. The comparison is signed, so a size
        // below 11 refuses even an empty text.
        const int keyBytes = c.EVP_PKEY_get_size(key.get());
        if (plaintext.size() > keyBytes - kPkcs1Overhead)
            throw RsaError("the text is " + std::to_string(plaintext.size()) + " bytes; a " +
                           std::to_string(keyBytes * 8) + "-bit key takes at most " +
                           std::to_string(keyBytes - kPkcs1Overhead));
        // Declared after `key`, so it is freed before it. The deleter comes from the table, as the
        // program has no linked EVP_PKEY_CTX_free to name.
        std::unique_ptr<EVP_PKEY_CTX, decltype(c.EVP_PKEY_CTX_free)> context(
            c.EVP_PKEY_CTX_new(key.get(), nullptr), c.EVP_PKEY_CTX_free);
        // These calls return 1 on success and zero or a negative number on failure, hence the
        // comparison with 1. The padding can be set only once the context is initialised for
        // encryption.
        if (!context || c.EVP_PKEY_encrypt_init(context.get()) != 1 ||
            c.EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1)
            fail("cannot set up RSA encryption");
        const auto* in = reinterpret_cast<const unsigned char*>(plaintext.constData());
        size_t outLength = 0;
        // A null output buffer asks for the largest output size and encrypts nothing.
        if (c.EVP_PKEY_encrypt(context.get(), nullptr, &outLength, in,
                               static_cast<size_t>(plaintext.size())) != 1)
            fail("RSA encryption failed");
        QByteArray out(static_cast<qsizetype>(outLength), Qt::Uninitialized);
        // `outLength` goes in as the capacity of the buffer and comes back as the number of bytes
        // written, to which the result is then cut.
        if (c.EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char*>(out.data()), &outLength, in,
                               static_cast<size_t>(plaintext.size())) != 1)
            fail("RSA encryption failed");
        out.resize(static_cast<qsizetype>(outLength));
        return out;
    }

private:
    using Key = std::unique_ptr<EVP_PKEY, decltype(&::EVP_PKEY_free)>;

    // Reports the oldest entry of OpenSSL's error queue and empties the rest, so that leftovers do
    // not turn up in the message of a later failure. With an empty queue the message is `what`
    // alone.
    [[noreturn]] void fail(const std::string& what) const {
        const unsigned long code = crypto_->ERR_get_error();
        crypto_->ERR_clear_error();
        std::string message = what;
        if (code != 0) {
            char reason[256];
            crypto_->ERR_error_string_n(code, reason, sizeof reason);
            message += std::string(" (") + reason + ")";
        }
        throw RsaError(message);
    }

    Key readPublicKey(const QByteArray& pem) const {
        const Crypto& c = *crypto_;
        // The decoder keeps the address of this variable and stores the key through it, so it has
        // to outlive the decoding call.
        EVP_PKEY* raw = nullptr;
        // No structure named: the decoder takes SubjectPublicKeyInfo and the
        // PKCS#1 RSAPublicKey form alike.
        std::unique_ptr<OSSL_DECODER_CTX, decltype(c.OSSL_DECODER_CTX_free)> decoder(
            c.OSSL_DECODER_CTX_new_for_pkey(&raw, "PEM", nullptr, "RSA", OSSL_KEYMGMT_SELECT_PUBLIC_KEY,
                                            nullptr, nullptr),
            c.OSSL_DECODER_CTX_free);
        if (!decoder) fail("cannot set up the PEM decoder");
        // OSSL_DECODER_from_data advances the pointer and lowers the length as it reads, so both
        // are local copies.
        const auto* data = reinterpret_cast<const unsigned char*>(pem.constData());
        size_t length = static_cast<size_t>(pem.size());
        if (c.OSSL_DECODER_from_data(decoder.get(), &data, &length) != 1 || raw == nullptr) {
            // Freed by hand because no smart pointer owns the key yet and fail() does not return.
            // EVP_PKEY_free accepts null.
            c.EVP_PKEY_free(raw);
            fail("the public key is no PEM-encoded RSA public key");
        }
        return Key(raw, c.EVP_PKEY_free);
    }

    // Kept because loading waits for the first text and may have to be repeated.
    QString libraryFile_;
    std::unique_ptr<Crypto> crypto_;
};

} // namespace

// Does not touch the library, so success here does not show that libcrypto can be loaded.
std::unique_ptr<RsaEncryptor> makeOpenSslRsaEncryptor(const QString& libraryFile) {
    return std::make_unique<OpenSslRsaEncryptor>(libraryFile);
}

std::unique_ptr<RsaEncryptor> makePlatformRsaEncryptor() {
    // The soname of the OpenSSL the build was made against (libcrypto.so.3).
    return makeOpenSslRsaEncryptor(QStringLiteral("libcrypto.so.%1").arg(OPENSSL_SHLIB_VERSION));
}

} // namespace qelmor::app::http
