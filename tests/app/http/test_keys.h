#pragma once

// Key material made at test time (OpenSSL): an RSA key pair for the signing
// tests and a self-signed certificate for the TLS tests.

#include <QByteArray>
#include <QSslConfiguration>

namespace qelmor::testing {

struct TestKeyPair {
    QByteArray publicPem;      // SubjectPublicKeyInfo, "PUBLIC KEY"
    QByteArray publicPkcs1Pem; // "RSA PUBLIC KEY"
    QByteArray privatePem;     // PKCS#8, "PRIVATE KEY"
};

// One 2048-bit pair per test run.
const TestKeyPair& testKeyPair();

// PKCS#1 v1.5 decryption with the private key; empty on failure.
QByteArray decryptWithPrivateKey(const QByteArray& privatePem, const QByteArray& sealed);

// TLS server settings with a self-signed certificate for 127.0.0.1: a
// client with the system's trust store refuses it.
QSslConfiguration untrustedServerConfiguration();

} // namespace qelmor::testing
