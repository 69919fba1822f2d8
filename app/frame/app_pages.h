#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QQmlEngine;
class QJSEngine;

namespace qelmor::app {

class AppModules;

// The route stack of the root view over the modules' route table. TouchApp's
// stack view follows it: push and pop are decided here. One per root.
class AppPages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY routesChanged)
    Q_PROPERTY(QStringList routes READ routes NOTIFY routesChanged)
    // The modules' overlay windows, as resource URLs.
    Q_PROPERTY(QStringList overlays READ overlays CONSTANT)
public:
    static constexpr const char* kInitialRoute = "/home";

    explicit AppPages(const AppModules& modules, QObject* parent = nullptr);

    // The root's instance for the QML of `engine`.
    static AppPages* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // The page of a route; empty for an unknown route.
    Q_INVOKABLE QString pageUrl(const QString& route) const;
    QStringList knownRoutes() const;

    // Pushes `route`; does nothing when it is already on top or unknown.
    // Returns whether it was pushed.
    Q_INVOKABLE bool toNamed(const QString& route);
    // Closes the top route; the initial route stays.
    Q_INVOKABLE bool back();

    QString currentRoute() const { return stack_.back(); }
    QStringList routes() const;
    QStringList overlays() const;

signals:
    void routesChanged();
    void pushed(const QString& route, const QString& page);
    void popped();

private:
    const AppModules& modules_;
    std::vector<QString> stack_;
};

} // namespace qelmor::app
