#include "app/l10n/app_localizations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace qelmor::app {

// catalogue.json as text, compiled in from the generated catalogue_data.cpp.
extern const char* const kCatalogueJson;

namespace {

// The file is parsed once; a locale's texts are put together the first time
// it is asked for (start-up needs one of the 33).
struct Catalogue {
    QJsonObject texts;
    QJsonObject locales;
    std::vector<std::string> codes; // in resolution order
    std::vector<LocaleId> supported;
    std::vector<std::string> keys;
    std::map<std::string, std::unique_ptr<const AppLocalizations>> byCode;
};

Catalogue load() {
    const QJsonObject root = QJsonDocument::fromJson(QByteArray(kCatalogueJson)).object();
    Catalogue catalogue;
    catalogue.texts = root.value("texts").toObject();
    catalogue.locales = root.value("locales").toObject();
    for (auto key = catalogue.texts.begin(); key != catalogue.texts.end(); ++key)
        catalogue.keys.push_back(key.key().toStdString());
    // QJsonObject sorts its keys; the resolution order is the file's, kept in "order".
    for (const QJsonValue& codeValue : root.value("order").toArray()) {
        const std::string code = codeValue.toString().toStdString();
        catalogue.codes.push_back(code);
        catalogue.supported.push_back(parseLocaleTag(code));
    }
    return catalogue;
}

Catalogue& catalogue() {
    static Catalogue instance = load();
    return instance;
}

// A locale starts from the texts of its base column and replaces the ones
// it has of its own.
std::unique_ptr<const AppLocalizations> buildLocale(const Catalogue& catalogue, const std::string& code) {
    const QJsonObject locale = catalogue.locales.value(QString::fromStdString(code)).toObject();
    const QString base = locale.value("base").toString();
    std::map<std::string, QString> merged;
    for (auto key = catalogue.texts.begin(); key != catalogue.texts.end(); ++key)
        merged[key.key().toStdString()] = key.value().toObject().value(base).toString();
    const QJsonObject own = locale.value("own").toObject();
    for (auto key = own.begin(); key != own.end(); ++key)
        merged[key.key().toStdString()] = key.value().toString();
    return std::make_unique<const AppLocalizations>(code, std::move(merged));
}

} // namespace

const AppLocalizations& AppLocalizations::forLocale(const LocaleId& locale) {
    if (const AppLocalizations* found = forCode(catalogueCode(locale))) return *found;
    throw std::invalid_argument("unsupported locale: " + locale.language +
                                (locale.script.empty() ? "" : "_" + locale.script) +
                                (locale.country.empty() ? "" : "_" + locale.country));
}

const AppLocalizations* AppLocalizations::forCode(const std::string& code) {
    Catalogue& all = catalogue();
    if (std::find(all.codes.begin(), all.codes.end(), code) == all.codes.end()) return nullptr;
    static std::mutex building;
    const std::lock_guard lock(building);
    auto& built = all.byCode[code];
    if (!built) built = buildLocale(all, code);
    return built.get();
}

const std::vector<LocaleId>& AppLocalizations::supportedLocales() {
    return catalogue().supported;
}

const std::vector<std::string>& AppLocalizations::keys() {
    return catalogue().keys;
}

QString AppLocalizations::text(const std::string& key) const {
    const auto it = texts_.find(key);
    return it == texts_.end() ? QString::fromStdString(key) : it->second;
}

QString AppLocalizations::softwareVersion(const QString& version) const {
    return text("software_version").replace(QStringLiteral("{0}"), version);
}

QString AppLocalizations::feedbackContentTooLongMessage(int /*limit*/) const {
    return text("feedback_content_too_long_message");
}

} // namespace qelmor::app
