#pragma once

#include "app/core/controller_registry.h"
#include "app/frame/app_controllers.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <optional>
#include <string>

namespace qelmor::app {

class DisplayModeApi;
class ProcessLauncher;

enum class FreeScreenMode { mirror, extend };

// Windows' extend/mirror topology for the mirror/extend page: learnt from
// the runner, followed through its change events while the page is shown,
// switched with DisplaySwitch.exe; after switching to mirror the portrait
// panel inside the mirror group is turned to 90 degrees.
class FreeScreenController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created with its page")
    Q_PROPERTY(QString currentMode READ currentModeName NOTIFY updated)
    Q_PROPERTY(bool isSwitching READ isSwitching NOTIFY updated)
public:
    FreeScreenController(DisplayModeApi& displayMode, ProcessLauncher& processes, QObject* parent = nullptr);
    ~FreeScreenController() override;

    void onInit() override;
    void onClose() override;

    FreeScreenMode currentMode() const { return currentMode_; }
    QString currentModeName() const;
    bool isSwitching() const { return isSwitching_; }

    QCoro::Task<void> refreshDisplayMode();
    QCoro::Task<void> switchFreeScreenMode(FreeScreenMode mode);
    // Throws when the tool cannot be run or the runner's rotation fails.
    QCoro::Task<bool> setWindowsDisplayMode(FreeScreenMode mode);

    // "mirror" or "extend"; anything else is ignored.
    Q_INVOKABLE void chooseMode(const QString& mode);

    // The tool's full path: %SystemRoot% (C:\Windows when unset) + \System32\DisplaySwitch.exe.
    std::u16string displaySwitchPath() const;

private:
    void _applyDisplayMode(std::optional<std::string> mode);
    QCoro::Task<void> runSwitch(FreeScreenMode mode);

    DisplayModeApi& displayMode_;
    ProcessLauncher& processes_;
    FreeScreenMode currentMode_ = FreeScreenMode::mirror;
    bool isSwitching_ = false;
};

// The mirror/extend page's handle: its controller comes and goes with the page.
class FreeScreenControllerHandle : public ControllerHandle {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qelmor::app::FreeScreenController* controller READ controller CONSTANT)
public:
    FreeScreenControllerHandle() : ControllerHandle(typeid(FreeScreenController)) {}
    FreeScreenController* controller() { return static_cast<FreeScreenController*>(acquired()); }
};

} // namespace qelmor::app
