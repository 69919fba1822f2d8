/*
 * Encrypts a text with an RSA public key that ships as an asset. Each encryption first writes the
 * asset to the Documents folder, then reads the key back from that copy and hands it to the RSA
 * encryptor, so a missing asset or an unwritable folder fails the encryption too. Failures are
 * thrown and reach the caller when it awaits the task.
 */
#include "app/http/code_encrypt.h"

#include "app/core/constants.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace qelmor::app::http {

namespace {

std::string text(const QString& value) {
    return value.toStdString();
}

QByteArray readBounded(QFile& file, const QString& path) {
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + text(path));
    if (file.size() > CodeEncrypt::kMaxKeyFileBytes)
        throw std::runtime_error(text(path) + " is too large for a key");
    // A file of exactly the limit passes the check above; the cap here still holds if the file
    // grows after it.
    return file.read(CodeEncrypt::kMaxKeyFileBytes);
}

} // namespace

CodeEncrypt::CodeEncrypt(RsaEncryptor& rsa, AssetReader readAsset)
    : rsa_(rsa), readAsset_(std::move(readAsset)) {}

// Only an absent asset gives nullopt; one that can't be opened or is too large throws.
std::optional<QByteArray> CodeEncrypt::bundledAsset(const QString& name) {
    QFile file(QStringLiteral(":/qelmor/assets/key/") + name);
    if (!file.exists()) return std::nullopt;
    return readBounded(file, file.fileName());
}

QCoro::Task<QString> CodeEncrypt::copyPublicKeyToDocumentsDirectory(QString name) {
    // The name is ours ("public_key"); still, it must stay a file name.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String("..") || name == QLatin1String("."))
        throw std::invalid_argument("not a key file name: " + text(name));
    // An empty reader counts as a missing asset, since calling an empty std::function would throw
    // bad_function_call instead.
    const std::optional<QByteArray> asset = readAsset_ ? readAsset_(name) : std::nullopt;
    if (!asset)
        throw std::runtime_error("this build carries no key asset assets/key/" + text(name) +
                                 " (set QELMOR_FEEDBACK_PUBLIC_KEY_FILE)");
    const std::optional<QString> documents = Constants::documentsFolder();
    if (!documents) throw std::runtime_error("the Documents folder is not available");
    const QString path = *documents + QLatin1Char('/') + name;
    QSaveFile file(path);
    // The target is replaced only by commit(), so a failed or short write leaves an earlier copy
    // intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(*asset) != asset->size() || !file.commit())
        throw std::runtime_error("cannot write " + text(path) + ": " + text(file.errorString()));
    co_return path;
}

QCoro::Task<QByteArray> CodeEncrypt::rsaCodeEncrypt(QString plain) {
    const QString path = co_await copyPublicKeyToDocumentsDirectory(QString::fromLatin1(kPublicKeyName));
    QFile file(path);
    const QByteArray pem = readBounded(file, path);
    co_return rsa_.encryptPkcs1v15(pem, plain.toUtf8());
}

} // namespace qelmor::app::http
