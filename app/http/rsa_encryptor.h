#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

namespace qelmor::app::http {

class RsaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// RSA public-key encryption with PKCS#1 v1.5 padding (block type 2, random
// padding), one block: the text must be shorter than the key size in bytes
// minus 11. OpenSSL on Linux (its libcrypto opened at the first text), CNG
// (bcrypt) on Windows.
class RsaEncryptor {
public:
    virtual ~RsaEncryptor() = default;
    // `pem`: an RSA public key, SubjectPublicKeyInfo ("PUBLIC KEY") or PKCS#1
    // ("RSA PUBLIC KEY"). Throws RsaError naming the cause.
    virtual QByteArray encryptPkcs1v15(const QByteArray& pem, const QByteArray& plaintext) = 0;
};

// The encryptor of this platform.
std::unique_ptr<RsaEncryptor> makePlatformRsaEncryptor();

#ifndef _WIN32
// The OpenSSL encryptor over the libcrypto named (a file name or path, as
// QLibrary takes it), loaded at the first text; one that cannot be loaded, or
// lacks OpenSSL 3's functions, fails that text with an RsaError.
std::unique_ptr<RsaEncryptor> makeOpenSslRsaEncryptor(const QString& libraryFile);
#endif

// PKCS#1 v1.5 encryption adds at least 11 bytes to the text.
inline constexpr int kPkcs1Overhead = 11;

} // namespace qelmor::app::http
