// Windows: CNG (bcrypt) does the RSA work; crypt32 decodes the key's DER.

#include "app/http/rsa_encryptor.h"

// windows.h first: the crypto headers need its types.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>
// clang-format on

#include <cstdio>
#include <cstring>
#include <string>

namespace qelmor::app::http {

namespace {

// Compared with the algorithm identifier inside a SubjectPublicKeyInfo. A PKCS#1 key carries no
// such identifier, so that form skips the test.
constexpr const char* kRsaEncryptionOid = "1.2.840.113549.1.1.1"; // szOID_RSA_RSA

// Memory that CryptDecodeObjectEx allocated (CRYPT_DECODE_ALLOC_FLAG).
struct LocalMemory {
    // Null until a decode succeeds, so the destructor has nothing to free after a failed one.
    // Pointers into the decoded structure die with this object.
    void* data = nullptr;
    DWORD size = 0;
    ~LocalMemory() {
        if (data != nullptr) LocalFree(data);
    }
};

struct Provider {
    BCRYPT_ALG_HANDLE handle = nullptr;
    ~Provider() {
        if (handle != nullptr) BCryptCloseAlgorithmProvider(handle, 0);
    }
};

struct Key {
    BCRYPT_KEY_HANDLE handle = nullptr;
    ~Key() {
        if (handle != nullptr) BCryptDestroyKey(handle);
    }
};

// Takes Win32 error codes and NTSTATUS values alike and prints them as eight hex digits: code 5
// ends the message with "(error 0x00000005)".
[[noreturn]] void fail(const std::string& what, unsigned long code) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", code);
    throw RsaError(what + " (error 0x" + text + ")");
}

// The DER between the PEM armour lines, and whether it is PKCS#1.
QByteArray pemBody(const QByteArray& pem, bool* pkcs1) {
    static const QByteArray kSpki = "-----BEGIN PUBLIC KEY-----";
    static const QByteArray kPkcs1 = "-----BEGIN RSA PUBLIC KEY-----";
    // The two headers cannot be confused, since "BEGIN PUBLIC" does not occur in "BEGIN RSA
    // PUBLIC". Text ahead of the header is skipped.
    qsizetype begin = pem.indexOf(kSpki);
    *pkcs1 = false;
    qsizetype headerLength = kSpki.size();
    if (begin < 0) {
        begin = pem.indexOf(kPkcs1);
        *pkcs1 = true;
        headerLength = kPkcs1.size();
    }
    if (begin < 0) throw RsaError("the public key is no PEM-encoded RSA public key");
    const qsizetype start = begin + headerLength;
    // The search starts behind the header, and the key type named in the END line is not compared
    // with it.
    const qsizetype end = pem.indexOf("-----END", start);
    if (end < 0) throw RsaError("the public key's PEM armour is not closed");
    QByteArray base64 = pem.mid(start, end - start);
    // The decoder below stops at foreign characters, so line breaks and spaces have to go first.
    // Other characters outside the Base64 alphabet, a tab for instance, fail the key.
    base64.replace('\r', "").replace('\n', "").replace(' ', "");
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) throw RsaError("the public key's Base64 text is damaged");
    return decoded.decoded;
}

// Keeps nothing between calls: the key is decoded and the provider opened anew for each text, and
// the local holders release both on return or throw.
class CngRsaEncryptor final : public RsaEncryptor {
public:
    QByteArray encryptPkcs1v15(const QByteArray& pem, const QByteArray& plaintext) override {
        bool pkcs1 = false;
        const QByteArray der = pemBody(pem, &pkcs1);
        // Points into `der`, which therefore has to stay alive and unchanged until the key blob is
        // decoded.
        const auto* rsaKey = reinterpret_cast<const BYTE*>(der.constData());
        DWORD rsaKeySize = static_cast<DWORD>(der.size());

        // Declared outside the branch because `rsaKey` points into this memory after the branch
        // has ended.
        LocalMemory info;
        if (!pkcs1) {
            if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, rsaKey, rsaKeySize,
                                     CRYPT_DECODE_ALLOC_FLAG, nullptr, &info.data, &info.size))
                fail("the public key is no SubjectPublicKeyInfo", GetLastError());
            const auto* spki = static_cast<const CERT_PUBLIC_KEY_INFO*>(info.data);
            if (spki->Algorithm.pszObjId == nullptr ||
                std::strcmp(spki->Algorithm.pszObjId, kRsaEncryptionOid) != 0)
                throw RsaError("the public key is not an RSA key");
            // The bit string inside a SubjectPublicKeyInfo is itself a PKCS#1 RSAPublicKey, so
            // from here both PEM forms take the same path.
            rsaKey = spki->PublicKey.pbData;
            rsaKeySize = spki->PublicKey.cbData;
        }
        LocalMemory blob;
        if (!CryptDecodeObjectEx(X509_ASN_ENCODING, CNG_RSA_PUBLIC_KEY_BLOB, rsaKey, rsaKeySize,
                                 CRYPT_DECODE_ALLOC_FLAG, nullptr, &blob.data, &blob.size))
            fail("the public key is no RSA public key", GetLastError());

        Provider provider;
        NTSTATUS status = BCryptOpenAlgorithmProvider(&provider.handle, BCRYPT_RSA_ALGORITHM, nullptr, 0);
        if (!BCRYPT_SUCCESS(status)) fail("cannot open the RSA provider", static_cast<unsigned long>(status));
        // Declared after `provider` so that it is destroyed first: the key handle goes before the
        // provider it was imported into.
        Key key;
        status = BCryptImportKeyPair(provider.handle, nullptr, BCRYPT_RSAPUBLIC_BLOB, &key.handle,
                                     static_cast<PUCHAR>(blob.data), blob.size, 0);
        if (!BCRYPT_SUCCESS(status)) fail("cannot import the public key", static_cast<unsigned long>(status));

        const auto* header = static_cast<const BCRYPT_RSAKEY_BLOB*>(blob.data);
        // Rounds up to whole bytes: 2048 bits give (2048 + 7) / 8 = 256, which leaves room for 256
        // - 11 = 245 bytes of text. A text of exactly 245 bytes passes.
        const int keyBytes = static_cast<int>((header->BitLength + 7) / 8);
        if (plaintext.size() > keyBytes - kPkcs1Overhead)
            throw RsaError("the text is " + std::to_string(plaintext.size()) + " bytes; a " +
                           std::to_string(keyBytes * 8) + "-bit key takes at most " +
                           std::to_string(keyBytes - kPkcs1Overhead));

        // BCryptEncrypt takes a non-const input pointer, so it gets a copy instead of the caller's
        // bytes.
        QByteArray in = plaintext;
        auto* input = reinterpret_cast<PUCHAR>(in.data());
        ULONG outLength = 0;
        // With a null output buffer the call encrypts nothing and only reports the size needed.
        status = BCryptEncrypt(key.handle, input, static_cast<ULONG>(in.size()), nullptr, nullptr, 0, nullptr,
                               0, &outLength, BCRYPT_PAD_PKCS1);
        if (!BCRYPT_SUCCESS(status)) fail("RSA encryption failed", static_cast<unsigned long>(status));
        QByteArray out(static_cast<qsizetype>(outLength), Qt::Uninitialized);
        status = BCryptEncrypt(key.handle, input, static_cast<ULONG>(in.size()), nullptr, nullptr, 0,
                               reinterpret_cast<PUCHAR>(out.data()), outLength, &outLength, BCRYPT_PAD_PKCS1);
        if (!BCRYPT_SUCCESS(status)) fail("RSA encryption failed", static_cast<unsigned long>(status));
        out.resize(static_cast<qsizetype>(outLength));
        return out;
    }
};

} // namespace

std::unique_ptr<RsaEncryptor> makePlatformRsaEncryptor() {
    return std::make_unique<CngRsaEncryptor>();
}

} // namespace qelmor::app::http
