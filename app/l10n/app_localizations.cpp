#include "app/l10n/app_localizations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace qelmor::app {

// catalogue.json as text, compiled in from the generated catalogue_data.cpp.
extern const char* const kCatalogueJson;

namespace {

struct Catalogue {
    std::map<std::string, AppLocalizations> byCode;
    std::vector<LocaleId> supported;
    std::vector<std::string> keys;
};

// Builds every locale from the one file: a locale starts from the texts of
// its base column and replaces the ones it has of its own.
Catalogue load() {
    const QJsonObject root = QJsonDocument::fromJson(QByteArray(kCatalogueJson)).object();
    const QJsonObject texts = root.value("texts").toObject();
    const QJsonObject locales = root.value("locales").toObject();
    Catalogue catalogue;
    for (auto key = texts.begin(); key != texts.end(); ++key)
        catalogue.keys.push_back(key.key().toStdString());
    // QJsonObject sorts its keys; the resolution order is the file's, kept in "order".
    for (const QJsonValue& codeValue : root.value("order").toArray()) {
        const QString code = codeValue.toString();
        const QJsonObject locale = locales.value(code).toObject();
        const QString base = locale.value("base").toString();
        std::map<std::string, QString> merged;
        for (auto key = texts.begin(); key != texts.end(); ++key) {
            merged[key.key().toStdString()] = key.value().toObject().value(base).toString();
        }
        const QJsonObject own = locale.value("own").toObject();
        for (auto key = own.begin(); key != own.end(); ++key)
            merged[key.key().toStdString()] = key.value().toString();
        catalogue.byCode.emplace(code.toStdString(), AppLocalizations(code.toStdString(), std::move(merged)));
        catalogue.supported.push_back(parseLocaleTag(code.toStdString()));
    }
    return catalogue;
}

const Catalogue& catalogue() {
    static const Catalogue instance = load();
    return instance;
}

} // namespace

const AppLocalizations& AppLocalizations::forLocale(const LocaleId& locale) {
    if (const AppLocalizations* found = forCode(catalogueCode(locale))) return *found;
    throw std::invalid_argument("unsupported locale: " + locale.language +
                                (locale.script.empty() ? "" : "_" + locale.script) +
                                (locale.country.empty() ? "" : "_" + locale.country));
}

const AppLocalizations* AppLocalizations::forCode(const std::string& code) {
    const auto& byCode = catalogue().byCode;
    const auto it = byCode.find(code);
    return it == byCode.end() ? nullptr : &it->second;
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
