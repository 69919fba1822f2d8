#include "app/http/rsa_encryptor.h"

#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>
#include <string>

namespace qelmor::app::http {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct DecoderFree {
    void operator()(OSSL_DECODER_CTX* decoder) const { OSSL_DECODER_CTX_free(decoder); }
};

[[noreturn]] void fail(const std::string& what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    std::string message = what;
    if (code != 0) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        message += std::string(" (") + reason + ")";
    }
    throw RsaError(message);
}

std::unique_ptr<EVP_PKEY, KeyFree> readPublicKey(const QByteArray& pem) {
    EVP_PKEY* raw = nullptr;
    // No structure named: the decoder takes SubjectPublicKeyInfo and the
    // PKCS#1 RSAPublicKey form alike.
    std::unique_ptr<OSSL_DECODER_CTX, DecoderFree> decoder(OSSL_DECODER_CTX_new_for_pkey(
        &raw, "PEM", nullptr, "RSA", OSSL_KEYMGMT_SELECT_PUBLIC_KEY, nullptr, nullptr));
    if (!decoder) fail("cannot set up the PEM decoder");
    const auto* data = reinterpret_cast<const unsigned char*>(pem.constData());
    size_t length = static_cast<size_t>(pem.size());
    if (OSSL_DECODER_from_data(decoder.get(), &data, &length) != 1 || raw == nullptr)
        fail("the public key is no PEM-encoded RSA public key");
    return std::unique_ptr<EVP_PKEY, KeyFree>(raw);
}

class OpenSslRsaEncryptor final : public RsaEncryptor {
public:
    QByteArray encryptPkcs1v15(const QByteArray& pem, const QByteArray& plaintext) override {
        const auto key = readPublicKey(pem);
        const int keyBytes = EVP_PKEY_get_size(key.get());
        if (plaintext.size() > keyBytes - kPkcs1Overhead)
            throw RsaError("the text is " + std::to_string(plaintext.size()) + " bytes; a " +
                           std::to_string(keyBytes * 8) + "-bit key takes at most " +
                           std::to_string(keyBytes - kPkcs1Overhead));
        std::unique_ptr<EVP_PKEY_CTX, ContextFree> context(EVP_PKEY_CTX_new(key.get(), nullptr));
        if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1)
            fail("cannot set up RSA encryption");
        const auto* in = reinterpret_cast<const unsigned char*>(plaintext.constData());
        size_t outLength = 0;
        if (EVP_PKEY_encrypt(context.get(), nullptr, &outLength, in, static_cast<size_t>(plaintext.size())) !=
            1)
            fail("RSA encryption failed");
        QByteArray out(static_cast<qsizetype>(outLength), Qt::Uninitialized);
        if (EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char*>(out.data()), &outLength, in,
                             static_cast<size_t>(plaintext.size())) != 1)
            fail("RSA encryption failed");
        out.resize(static_cast<qsizetype>(outLength));
        return out;
    }
};

} // namespace

std::unique_ptr<RsaEncryptor> makePlatformRsaEncryptor() {
    return std::make_unique<OpenSslRsaEncryptor>();
}

} // namespace qelmor::app::http
