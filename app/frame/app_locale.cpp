/*
 * Holds the process-wide UI locale with its catalogue, and gives each QML engine a copy of the
 * texts that is rebuilt whenever the locale changes.
 */
#include "app/frame/app_locale.h"

#include "app/l10n/locale_rules.h"

namespace qelmor::app {

AppLocale& AppLocale::instance() {
    static AppLocale locale;
    return locale;
}

// The catalogue is chosen from `uiLocale_`, so that member has to stay declared before
// `localizations_`.
AppLocale::AppLocale()
    : uiLocale_(locale_rules::resolveUiLocale(locale_rules::systemLocale())),
      localizations_(&AppLocalizations::forLocale(uiLocale_)) {}

void AppLocale::setUiLocale(const LocaleId& uiLocale) {
    const AppLocalizations* localizations = &AppLocalizations::forLocale(uiLocale);
    // Setting the same locale again emits nothing, which spares the bindings a needless
    // re-evaluation.
    if (uiLocale == uiLocale_ && localizations == localizations_) return;
    uiLocale_ = uiLocale;
    localizations_ = localizations;
    emit changed();
}

L10n::L10n(QObject* parent) : QObject(parent) {
    reload();
    // The map is refilled before the signal goes on, because bindings read `texts` again as soon
    // as they hear it.
    connect(&AppLocale::instance(), &AppLocale::changed, this, [this] {
        reload();
        emit changed();
    });
}

void L10n::reload() {
    // Without this, keys missing from the new catalogue would keep their old language.
    texts_.clear();
    for (const auto& [key, text] : AppLocale::instance().localizations().texts()) {
        texts_.insert(QString::fromStdString(key), text);
    }
}

QString L10n::localeCode() const {
    return QString::fromStdString(AppLocale::instance().localizations().code());
}

QString L10n::languageCode() const {
    return QString::fromStdString(AppLocale::instance().uiLocale().language);
}

bool L10n::isChinese() const {
    return locale_rules::isChinese(AppLocale::instance().uiLocale());
}

QString L10n::softwareVersion(const QString& version) const {
    return AppLocale::instance().localizations().softwareVersion(version);
}

QString L10n::feedbackContentTooLongMessage(int limit) const {
    return AppLocale::instance().localizations().feedbackContentTooLongMessage(limit);
}

} // namespace qelmor::app
