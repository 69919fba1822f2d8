#pragma once

#include "app/core/qt_task_runner.h"
#include "engine/message_hub.h"
#include "engine/task_runner.h"
#include "platform/windows/windows_api.h"
#include "runner/hotkey_service.h"
#include "runner/incubation_slices.h"
#include "runner/logic/display_mode_channel.h"
#include "runner/logic/plugin_registration.h"
#include "runner/logic/power_channel.h"
#include "runner/logic/window_placement.h"
#include "runner/main_window_service.h"
#include "runner/tray_icon_service.h"

#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::runner {

struct RunnerOptions {
    QUrl mainQml;
    // The command line without the program, handed to the app (which ignores it).
    std::vector<std::string> arguments;
    // The five roles the app serves in-process; the native plug-ins are added by the host.
    PluginBindings appServices;
    // The Windows seam (display configuration, registry, display-change
    // notices); the process-wide one when unset. Must outlive the host.
    platform::windows::WindowsApi* windows = nullptr;
    // Display-mode routines; those over `windows` when unset.
    std::optional<DisplayModeRoutines> displayMode;
    // The monitor DPI to size the first window for; the host asks the system when unset.
    std::optional<unsigned> dpi;
    // Reveal the window at its very first frame. Off when the app builds its
    // root view later and calls revealAtNextFrame() once it has.
    bool revealAtFirstFrame = true;
};

// What the program QELMOR hosts: the channel hub with its platform thread,
// the registered plug-ins, the display-mode channel and the UI engine with
// the app's main window.
//
// The window is shown once its content is built and stays out of sight until
// its first frame is ready, so no empty frame is drawn or seen.
class RunnerHost final : public QObject {
    Q_OBJECT
public:
    explicit RunnerHost(RunnerOptions options, QObject* parent = nullptr);
    // Releases the display-mode channel first, then the plug-ins, then stops the platform thread.
    ~RunnerHost() override;

    // Creates the engine and its window, registers the plug-ins, opens the
    // display-mode channel and shows the window at its first frame. False when
    // the engine or the window cannot be created: the program then exits with 1.
    bool start();

    // Shows the window (concealed) as the app's requests so far ask, and
    // reveals it as soon as its next frame is ready. Until then the window
    // service holds the window's show.
    void revealAtNextFrame();

    QQuickWindow* window() const { return window_; }
    bool firstFrameShown() const { return firstFrameShown_; }
    const std::vector<std::string>& arguments() const { return options_.arguments; }

    engine::MessageHub& hub() { return hub_; }
    engine::BinaryMessenger& appMessenger() { return hub_.appMessenger(); }
    QQmlApplicationEngine& qmlEngine() { return *qmlEngine_; }
    PluginHost& plugins() { return *plugins_; }
    // The window-manager and tray-icon services the app's shell talks to.
    MainWindowService& windowService() { return *windowService_; }
    TrayIconService& trayService() { return *trayService_; }

    // A display change (WM_DISPLAYCHANGE, or the simulated world's notice):
    // the mode is read on the platform thread and, when known, sent to the app.
    void notifyDisplayChanged();
    // A power notice (WM_POWERBROADCAST, logind's PrepareForSleep, or the
    // simulated world's): handed to the power channel on the platform thread.
    void notifyPowerEvent(platform::windows::PowerEvent event);

signals:
    void firstFrameReady();
    // The app kept the window hidden (started by auto start): no frame comes
    // until it is shown, when firstFrameReady follows.
    void startedHidden();

private:
    void placeWindow();
    void concealUntilFirstFrame();
    void reveal();
    void applyTitleBarTheme();
    void installDisplayChangeSource();
    void installPowerSource();
    // logind's PrepareForSleep(start) on the system bus (Linux).
    Q_SLOT void onPrepareForSleep(bool start);

    RunnerOptions options_;
    platform::windows::WindowsApi& windows_;
    app::QtTaskRunner uiRunner_{this};
    engine::WorkerThreadTaskRunner platformRunner_{"platform"};
    engine::MessageHub hub_{platformRunner_, uiRunner_};
    std::unique_ptr<PluginHost> plugins_;
    std::unique_ptr<MainWindowService> windowService_;
    std::unique_ptr<TrayIconService> trayService_;
    std::unique_ptr<HotkeyService> hotkeyService_;
    std::unique_ptr<DisplayModeChannel> displayMode_;
    std::unique_ptr<PowerChannel> power_;
    // Outlives the engine, which does not own it.
    IncubationSlices incubation_;
    std::unique_ptr<QQmlApplicationEngine> qmlEngine_;
    QPointer<QQuickWindow> window_;
    bool firstFrameShown_ = false;
    bool revealPending_ = false;
    // Whatever keeps display-change notices coming (native event filter or simulated world subscription).
    std::shared_ptr<void> displayChangeSource_;
    // Whatever keeps power notices coming (the window's power-setting
    // registration, the simulated world subscription, the logind signal).
    std::shared_ptr<void> powerSource_;
};

} // namespace qelmor::runner
