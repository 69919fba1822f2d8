#pragma once

#include "app/l10n/app_localizations.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace qelmor::app {

// The locale the UI is showing, process-wide. ThemeController sets it; every
// L10n (one per QML engine) follows it.
class AppLocale : public QObject {
    Q_OBJECT
public:
    static AppLocale& instance();

    // `uiLocale` must be a supported locale (already resolved).
    void setUiLocale(const LocaleId& uiLocale);
    const LocaleId& uiLocale() const { return uiLocale_; }
    const AppLocalizations& localizations() const { return *localizations_; }

signals:
    void changed();

private:
    AppLocale();
    LocaleId uiLocale_;
    const AppLocalizations* localizations_;
};

// `l10n` for pages: the catalogue of the current locale. Bindings read
// `L10n.texts.<key>` so they re-evaluate when the locale changes.
class L10n : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // A map of key to text, typed loosely so pages can name any key.
    Q_PROPERTY(QVariant texts READ textsValue NOTIFY changed)
    Q_PROPERTY(QString localeCode READ localeCode NOTIFY changed)
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY changed)
    Q_PROPERTY(bool isChinese READ isChinese NOTIFY changed)
public:
    explicit L10n(QObject* parent = nullptr);

    QVariantMap texts() const { return texts_; }
    QVariant textsValue() const { return texts_; }
    QString localeCode() const;
    QString languageCode() const;
    bool isChinese() const;

    Q_INVOKABLE QString softwareVersion(const QString& version) const;
    Q_INVOKABLE QString feedbackContentTooLongMessage(int limit) const;

signals:
    void changed();

private:
    void reload();
    QVariantMap texts_;
};

} // namespace qelmor::app
