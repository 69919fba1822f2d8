#pragma once

#include "app/frame/theme_controller.h"
#include "app/modules/home/home_controller.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qelmor::engine {
class BinaryMessenger;
}

namespace qelmor::app {

// How the frame's views reach their controllers: the registered instance,
// created and registered on first use (the root view's ThemeController, the
// home page's HomeController).
class AppControllers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qelmor::app::ThemeController* theme READ theme CONSTANT)
    Q_PROPERTY(qelmor::app::HomeController* home READ home CONSTANT)
public:
    using QObject::QObject;

    static ThemeController* theme();
    static HomeController* home();

    // The messenger of the app's channels, set at start-up; without one,
    // channel calls fail as not implemented.
    static void setMessenger(engine::BinaryMessenger* messenger);
    static engine::BinaryMessenger* messenger();
};

} // namespace qelmor::app
