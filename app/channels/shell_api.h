/*
 * Gives the window and tray service interfaces an implementation that talks over method channels.
 * Each class owns one channel client, which carries its requests out and brings events in.
 * Requests are coroutines: their tasks finish when the channel has replied, and channel errors
 * surface where the task is awaited. Events arrive through the handler set with setEventHandler,
 * and an empty handler stops them.
 */
#pragma once

#include "app/core/method_channel_client.h"
#include "app/shell/shell_services.h"

namespace qelmor::app {

// The window-manager service over its channel.
class WindowManagerApi final : public WindowService {
public:
    WindowManagerApi(engine::BinaryMessenger& messenger, Scheduler& timers);

    QCoro::Task<void> ensureInitialized() override;
    QCoro::Task<void> waitUntilReadyToShow(WindowOptions options) override;
    QCoro::Task<void> setTitleBarStyle(std::string style, bool windowButtonsVisible) override;
    QCoro::Task<void> setResizable(bool value) override;
    QCoro::Task<void> setMinimizable(bool value) override;
    QCoro::Task<void> setMaximizable(bool value) override;
    QCoro::Task<void> setPreventClose(bool value) override;
    QCoro::Task<bool> isVisible() override;
    QCoro::Task<bool> isMinimized() override;
    QCoro::Task<void> restore() override;
    QCoro::Task<void> show() override;
    QCoro::Task<void> hide() override;
    QCoro::Task<void> focus() override;
    QCoro::Task<void> minimize() override;
    QCoro::Task<void> setAlwaysOnTop(bool value) override;
    QCoro::Task<void> destroy() override;
    void setEventHandler(EventHandler handler) override;

private:
    // The three helpers differ in what they do with arguments and reply: call() ignores the reply,
    // ask() requires a bool, and setFlag() sends one bool and ignores the reply.
    QCoro::Task<void> call(std::string method, EncodableValue arguments = {});
    QCoro::Task<bool> ask(std::string method);
    QCoro::Task<void> setFlag(std::string method, bool value);

    MethodChannelClient channel_;
};

// The tray-icon service over its channel.
class TrayIconApi final : public TrayService {
public:
    TrayIconApi(engine::BinaryMessenger& messenger, Scheduler& timers);

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<void> setIcon(std::string path) override;
    QCoro::Task<void> setToolTip(std::string toolTip) override;
    QCoro::Task<void> setContextMenu(std::vector<TrayMenuItem> items) override;
    QCoro::Task<void> popUpContextMenu() override;
    QCoro::Task<void> destroy() override;
    void setEventHandler(EventHandler handler) override;

    // Static and free of channel state, so a menu can be encoded and decoded without a messenger.
    // The key names and type names must stay in step with decodeMenu.
    static EncodableValue encodeMenu(const std::vector<TrayMenuItem>& items);
    // Items of a "setContextMenu" argument; throws std::invalid_argument on a malformed one.
    static std::vector<TrayMenuItem> decodeMenu(const EncodableValue& arguments);

private:
    QCoro::Task<void> call(std::string method, EncodableValue arguments = {});

    MethodChannelClient channel_;
};

} // namespace qelmor::app
