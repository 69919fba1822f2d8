#pragma once

#include "app/l10n/locale_id.h"

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace qelmor::app {

// The keyed text catalogue of one locale, loaded from the app's single
// catalogue file (catalogue.json). Read-only; lookups never fail for a
// supported locale.
class AppLocalizations {
public:
    // The catalogue for `locale`: Traditional Chinese for zh + Hant, otherwise
    // the one whose language code matches. Throws std::invalid_argument naming
    // the locale when none does.
    static const AppLocalizations& forLocale(const LocaleId& locale);
    // By catalogue code ("en", "zh", "zh_Hant", ...); nullptr when unsupported.
    static const AppLocalizations* forCode(const std::string& code);

    // The supported locales, in resolution order.
    static const std::vector<LocaleId>& supportedLocales();
    // Every key of the catalogue, sorted.
    static const std::vector<std::string>& keys();

    const std::string& code() const { return code_; }
    // The text of `key`; the key itself when the catalogue has no such key
    // (a programming error that stays visible on screen instead of crashing).
    QString text(const std::string& key) const;
    bool contains(const std::string& key) const { return texts_.count(key) != 0; }

    // The two keys that take an argument.
    QString softwareVersion(const QString& version) const;
    // The texts always say 300; the limit is accepted for the callers' sake.
    QString feedbackContentTooLongMessage(int limit) const;

    const std::map<std::string, QString>& texts() const { return texts_; }

    AppLocalizations(std::string code, std::map<std::string, QString> texts)
        : code_(std::move(code)), texts_(std::move(texts)) {}

private:
    std::string code_;
    std::map<std::string, QString> texts_;
};

} // namespace qelmor::app
