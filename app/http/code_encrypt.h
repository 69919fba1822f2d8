#pragma once

#include "app/http/rsa_encryptor.h"

#include <QByteArray>
#include <QString>

#include <qcorotask.h>

#include <functional>
#include <optional>

namespace qelmor::app::http {

// Encrypts the signing text of a re-signed request with the service's RSA
// public key. The key is deployment data: the build embeds the PEM file
// named by QELMOR_FEEDBACK_PUBLIC_KEY_FILE as the asset "assets/key/public_key".
class CodeEncrypt {
public:
    // The bytes of the asset "assets/key/<name>"; nullopt when the build has none.
    using AssetReader = std::function<std::optional<QByteArray>(const QString& name)>;

    static constexpr const char* kPublicKeyName = "public_key";
    // A PEM public key is a few hundred bytes; anything past this is not one.
    static constexpr qint64 kMaxKeyFileBytes = 64 * 1024;

    // `rsa` must outlive this object.
    explicit CodeEncrypt(RsaEncryptor& rsa, AssetReader readAsset = bundledAsset);

    // The UTF-8 bytes of `text`, RSA-encrypted (PKCS#1 v1.5, one block) with
    // the key written by copyPublicKeyToDocumentsDirectory. Throws
    // std::runtime_error naming the step that failed.
    QCoro::Task<QByteArray> rsaCodeEncrypt(QString text);

    // Writes the asset "assets/key/<name>" to "<Documents>/<name>",
    // replacing what is there, and returns that path. Throws when the asset,
    // the Documents folder or the write fails.
    QCoro::Task<QString> copyPublicKeyToDocumentsDirectory(QString name);

    // The assets embedded in this build.
    static std::optional<QByteArray> bundledAsset(const QString& name);

private:
    RsaEncryptor& rsa_;
    AssetReader readAsset_;
};

} // namespace qelmor::app::http
