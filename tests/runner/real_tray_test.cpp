// The shell against a real desktop's tray protocol: Xvfb, a private D-Bus
// session bus and a stand-in StatusNotifierWatcher with a host registered,
// the desktop's side played over the bus: the test activates the icon's
// StatusNotifierItem, reads its exported menu (com.canonical.dbusmenu) and
// clicks its items as a tray host would. The runner's window and tray
// services with the app's tray manager over the real channels; only the
// process end is observed instead of happening. Skipped where the tools are
// missing. ctest runs each case in a process of its own: Qt decides once per
// process whether the session has a tray.

#include "app/app_host.h"
#include "app/channels/shell_api.h"
#include "app/core/scheduler.h"
#include "app/core/tasks.h"
#include "app/frame/app_locale.h"
#include "app/frame/app_theme.h"
#include "app/shell/app_tray_manager.h"
#include "app/shell/shell_dialogs.h"
#include "app/tools/offscreen_view.h"
#include "contracts/tray_icon.h"
#include "engine/method_channel.h"
#include "runner/runner_host.h"
#include "tests/support/tray_icon_service_test_api.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QScreen>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

extern char** environ;

// The X platform plug-in and D-Bus keep allocations past exit and the
// plug-in is unloaded before the leak check, so its frames have no name to
// suppress: this desktop test leaves leak checking to the other binaries.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

namespace real_tray_test {

// The desktop's StatusNotifierWatcher with a host registered, on a
// connection and thread of its own: Qt asks it with blocking calls from the
// UI thread, which must not be the thread that answers.
class FakeWatcher final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const {
        QMutexLocker lock(&mutex_);
        return items_;
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service) {
        {
            QMutexLocker lock(&mutex_);
            items_.append(service);
        }
        emit StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex mutex_;
    QStringList items_;
};

} // namespace real_tray_test

namespace {

using namespace qelmor;

using real_tray_test::FakeWatcher;

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

bool haveTool(const char* path) {
    return access(path, X_OK) == 0;
}

pid_t startProgram(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
}

void stopProgram(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

// Starts the program `command(fd)` gives, fd the write end of a pipe, and
// returns the first line it writes there (Xvfb's display number,
// dbus-daemon's address).
std::string startAndReadLine(const std::function<std::vector<std::string>(int fd)>& command, pid_t& pid) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
    pid = startProgram(command(pipeEnds[1]));
    close(pipeEnds[1]);
    std::string line;
    char c = 0;
    while (pid > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        line.push_back(c);
    close(pipeEnds[0]);
    return line;
}

// A session bus that starts no services of the machine's (no activation
// directories): only what the test puts on it.
constexpr const char* kBusConfig =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

class WatcherThread {
public:
    bool start() {
        watcher_->moveToThread(&thread_);
        thread_.start();
        bool registered = false;
        QMetaObject::invokeMethod(
            watcher_,
            [this, &registered] {
                QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "watcher");
                registered = bus.registerService(kWatcherService) &&
                             bus.registerObject("/StatusNotifierWatcher", watcher_,
                                                QDBusConnection::ExportAllSlots |
                                                    QDBusConnection::ExportAllProperties |
                                                    QDBusConnection::ExportAllSignals);
            },
            Qt::BlockingQueuedConnection);
        return registered;
    }
    ~WatcherThread() {
        // Gone in its own thread, where its bus relays its signals.
        if (thread_.isRunning()) {
            QMetaObject::invokeMethod(
                watcher_,
                [this] {
                    QDBusConnection::disconnectFromBus("watcher");
                    delete watcher_;
                },
                Qt::BlockingQueuedConnection);
        } else {
            delete watcher_;
        }
        thread_.quit();
        thread_.wait();
    }
    QStringList items() const { return watcher_ != nullptr ? watcher_->items() : QStringList(); }

private:
    QThread thread_;
    FakeWatcher* watcher_ = new FakeWatcher;
};

// A StatusNotifierWatcher that owns its name and never answers: every call
// to it is taken and left unanswered (a hung desktop shell).
class SilentPeer final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

class SilentWatcherThread {
public:
    bool start() {
        peer_->moveToThread(&thread_);
        thread_.start();
        bool registered = false;
        QMetaObject::invokeMethod(
            peer_,
            [this, &registered] {
                QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "silent");
                registered =
                    bus.registerService(kWatcherService) &&
                    bus.registerVirtualObject("/StatusNotifierWatcher", peer_, QDBusConnection::SubPath);
            },
            Qt::BlockingQueuedConnection);
        return registered;
    }
    ~SilentWatcherThread() {
        QMetaObject::invokeMethod(
            peer_,
            [this] {
                QDBusConnection::disconnectFromBus("silent");
                delete peer_;
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

private:
    QThread thread_;
    SilentPeer* peer_ = new SilentPeer;
};

// The host's side of the bus: calls to the item, answered by the UI thread
// while the test waits (so never blocking).
class TrayHost {
public:
    TrayHost() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "host")) {}
    ~TrayHost() { QDBusConnection::disconnectFromBus("host"); }

    QString item;

    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(item, path, interface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = bus_.asyncCall(message, 5000);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 10000))
            ADD_FAILURE() << method.toStdString() << " got no answer";
        const QDBusMessage reply = pending.reply();
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method.toStdString() << ": " << reply.errorMessage().toStdString();
        return reply;
    }
    QVariant property(const QString& path, const QString& interface, const QString& name) {
        const QDBusMessage reply = call(path, "org.freedesktop.DBus.Properties", "Get", {interface, name});
        return reply.arguments().isEmpty() ? QVariant()
                                           : reply.arguments().front().value<QDBusVariant>().variant();
    }
    bool itemOnTheBus() { return bus_.interface()->isServiceRegistered(item).value(); }

    // The item's own clicks, as a host sends them.
    void activate() { call("/StatusNotifierItem", kItemInterface, "Activate", {0, 0}); }
    void contextMenu() { call("/StatusNotifierItem", kItemInterface, "ContextMenu", {0, 0}); }

    struct MenuItem {
        int id = 0;
        QVariantMap properties;
        QString label() const { return properties.value("label").toString(); }
        bool separator() const { return properties.value("type").toString() == "separator"; }
    };
    QString menuPath() {
        return property("/StatusNotifierItem", kItemInterface, "Menu").value<QDBusObjectPath>().path();
    }
    // The menu's top level as the host shows it.
    std::vector<MenuItem> menu() {
        const QDBusMessage reply = call(menuPath(), kMenuInterface, "GetLayout", {0, -1, QStringList()});
        std::vector<MenuItem> items;
        if (reply.arguments().size() != 2) return items;
        const QDBusArgument layout = reply.arguments().at(1).value<QDBusArgument>();
        MenuItem root;
        layout.beginStructure();
        layout >> root.id >> root.properties;
        layout.beginArray();
        while (!layout.atEnd()) {
            QDBusVariant child;
            layout >> child;
            const QDBusArgument entry = child.variant().value<QDBusArgument>();
            MenuItem item;
            entry.beginStructure();
            entry >> item.id >> item.properties;
            entry.endStructure();
            items.push_back(item);
        }
        layout.endArray();
        layout.endStructure();
        return items;
    }
    int idOf(const QString& label) {
        for (const MenuItem& item : menu())
            if (item.label() == label) return item.id;
        ADD_FAILURE() << "no menu item " << label.toStdString();
        return -1;
    }
    void click(int id) {
        call(menuPath(), kMenuInterface, "Event",
             {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
    }

private:
    QDBusConnection bus_;
};

// What the tray manager needs of the settings: the exit action, nothing stored.
class Settings final : public app::ExitActionSettings {
public:
    app::ExitAction action = app::ExitAction::minimizeToTray;
    app::ExitAction exitAction() const override { return action; }
    QCoro::Task<void> setExitAction(app::ExitAction value) override {
        action = value;
        co_return;
    }
};

// The tray channel as the app uses it, counting the menu pop-up requests and
// how they were answered.
class ObservedTray final : public app::TrayService {
public:
    explicit ObservedTray(app::TrayService& inner) : inner_(inner) {}
    int popUps = 0;
    int popUpFailures = 0;

    QCoro::Task<bool> isAvailable() override { co_return co_await inner_.isAvailable(); }
    QCoro::Task<void> setIcon(std::string path) override { co_await inner_.setIcon(std::move(path)); }
    QCoro::Task<void> setToolTip(std::string toolTip) override {
        co_await inner_.setToolTip(std::move(toolTip));
    }
    QCoro::Task<void> setContextMenu(std::vector<app::TrayMenuItem> items) override {
        co_await inner_.setContextMenu(std::move(items));
    }
    QCoro::Task<void> popUpContextMenu() override {
        try {
            co_await inner_.popUpContextMenu();
        } catch (...) {
            ++popUpFailures;
        }
        ++popUps;
    }
    QCoro::Task<void> destroy() override { co_await inner_.destroy(); }
    void setEventHandler(EventHandler handler) override { inner_.setEventHandler(std::move(handler)); }

private:
    app::TrayService& inner_;
};

// The runner's host with the app's shell over its channels.
class RealShell {
public:
    RealShell() {
        runner::RunnerOptions options;
        options.mainQml = app::mainQmlUrl();
        host = std::make_unique<runner::RunnerHost>(std::move(options));
        started = host->start();
        window = std::make_unique<app::WindowManagerApi>(host->appMessenger(), app::scheduler());
        channel = std::make_unique<app::TrayIconApi>(host->appMessenger(), app::scheduler());
        tray = std::make_unique<ObservedTray>(*channel);
        manager = std::make_unique<app::AppTrayManager>(app::AppTrayManager::Services{
            window.get(),
            tray.get(),
            &app::ShellDialogs::instance(),
            [this] { return &settings; },
            {},
            [](const char* key) {
                return app::AppLocale::instance().localizations().text(key).toStdString();
            },
            [this](int code) { exitCodes.push_back(code); },
            nullptr});
    }
    ~RealShell() {
        manager.reset();
        tray.reset();
        channel.reset();
        window.reset();
        host.reset();
    }

    bool initialize() {
        bool done = false;
        app::spawn(run(&done), "initialize");
        return QTest::qWaitFor([&] { return done; }, 10000) && manager->isInitialized();
    }
    QCoro::Task<void> run(bool* done) {
        co_await manager->initialize();
        *done = true;
    }
    QQuickWindow* mainWindow() const { return host->window(); }
    bool hasIcon() const {
        return qelmor::testing::TrayIconServiceTestApi::icon(host->trayService()) != nullptr;
    }

    Settings settings;
    std::vector<int> exitCodes;
    bool started = false;
    std::unique_ptr<runner::RunnerHost> host;
    std::unique_ptr<app::WindowManagerApi> window;
    std::unique_ptr<app::TrayIconApi> channel;
    std::unique_ptr<ObservedTray> tray;
    std::unique_ptr<app::AppTrayManager> manager;
};

// Whether this process has asked Qt about the tray yet (Qt keeps the answer).
bool g_trayAsked = false;

// The tray channel called as the app calls it, with the reply described:
// "ok", "true"/"false", "error <code>: <message>" or "not implemented".
class TrayChannel {
public:
    explicit TrayChannel(runner::RunnerHost& host)
        : channel_(host.appMessenger(), contracts::tray_icon::kChannel) {}
    std::string call(const std::string& method, engine::EncodableValue arguments = {}) {
        std::optional<engine::MethodReply> reply;
        channel_.invokeMethod(method, std::move(arguments),
                              [&](engine::MethodReply r) { reply = std::move(r); });
        if (!QTest::qWaitFor([&] { return reply.has_value(); }, 5000)) return "no answer";
        if (const auto* value = std::get_if<engine::EncodableValue>(&*reply)) {
            if (const bool* flag = value->getIf<bool>()) return *flag ? "true" : "false";
            return "ok";
        }
        if (const auto* error = std::get_if<engine::ErrorReply>(&*reply))
            return "error " + error->code + ": " + error->message;
        return "not implemented";
    }
    static engine::EncodableValue field(const char* key, engine::EncodableValue value) {
        return engine::EncodableMap{{engine::EncodableValue(key), std::move(value)}};
    }

private:
    engine::MethodChannel channel_;
};

class RealTrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("QELMOR_REAL_DESKTOP") != "1") GTEST_SKIP() << "needs Xvfb and dbus-daemon";
        app::AppLocale::instance().setUiLocale(app::LocaleId{"en", "", ""});
    }
};

// While the session has no tray host: the window is placed and shown, and a
// close that would hide it to the tray minimises it instead.
TEST_F(RealTrayTest, WithoutATrayTheWindowStaysReachable) {
    g_trayAsked = true;
    RealShell shell;
    ASSERT_TRUE(shell.started);
    ASSERT_TRUE(shell.initialize());
    EXPECT_FALSE(shell.manager->hasTray());
    EXPECT_FALSE(shell.hasIcon());
    QQuickWindow* window = shell.mainWindow();
    EXPECT_EQ(window->title(), "Qelmor");
    EXPECT_EQ(window->size(), QSize(1200, 800));
    EXPECT_EQ(window->minimumSize(), QSize(800, 600));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window->frameGeometry().center(), available.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }));

    // The close button's request: intercepted, then minimised, never hidden.
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowStates().testFlag(Qt::WindowMinimized); }, 5000));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(shell.manager->isWindowVisible());
}

TEST_F(RealTrayTest, TrayIconTogglesTheWindowAndItsMenuHidesShowsAndExits) {
    if (g_trayAsked) GTEST_SKIP() << "this process already asked about the tray; run this case on its own";
    WatcherThread watcher;
    ASSERT_TRUE(watcher.start()) << "the stand-in StatusNotifierWatcher could not be registered";
    RealShell shell;
    ASSERT_TRUE(shell.started);
    ASSERT_TRUE(shell.initialize());
    // The tray comes once its host has answered, after the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.manager->hasTray(); }, 5000));
    QQuickWindow* window = shell.mainWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }));

    // The icon registers its item with the watcher, with the app's image,
    // tool tip and menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.items().isEmpty(); }, 5000))
        << "the icon did not register with the watcher";
    TrayHost host;
    host.item = watcher.items().front();
    EXPECT_EQ(host.property("/StatusNotifierItem", kItemInterface, "Status").toString(), "Active");
    const QDBusArgument pixmaps =
        host.property("/StatusNotifierItem", kItemInterface, "IconPixmap").value<QDBusArgument>();
    pixmaps.beginArray();
    EXPECT_FALSE(pixmaps.atEnd()) << "the icon has no image";
    const QDBusArgument toolTip =
        host.property("/StatusNotifierItem", kItemInterface, "ToolTip").value<QDBusArgument>();
    QString iconName, title;
    toolTip.beginStructure();
    toolTip >> iconName;
    toolTip.beginArray();
    while (!toolTip.atEnd()) {
        int width = 0, height = 0;
        QByteArray pixels;
        toolTip.beginStructure();
        toolTip >> width >> height >> pixels;
        toolTip.endStructure();
    }
    toolTip.endArray();
    toolTip >> title;
    EXPECT_EQ(title, "Qelmor");

    // Left click: hide; again: show.
    host.activate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
    host.activate();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->isVisible() && shell.manager->isWindowVisible(); }, 5000));

    // Right click: the app asks for the menu, which the host shows itself;
    // the request succeeds and the window stays as it is.
    host.contextMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.tray->popUps == 1; }, 5000));
    EXPECT_EQ(shell.tray->popUpFailures, 0);
    EXPECT_TRUE(window->isVisible());

    // The menu, in English: an item, a separator, an item, a separator, an item.
    std::vector<TrayHost::MenuItem> menu = host.menu();
    ASSERT_EQ(menu.size(), 5u);
    const std::vector<QString> english{"Hide to Tray", "", "About App", "", "Exit Application"};
    for (std::size_t i = 0; i < menu.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu[i].separator(), english[i].isEmpty());
        EXPECT_EQ(menu[i].label(), english[i]);
        if (!menu[i].separator()) {
            EXPECT_TRUE(menu[i].properties.value("enabled").toBool());
        }
    }

    // "Hide to Tray" from the menu hides; the same item then offers "Show Window".
    const int showItem = menu[0].id;
    host.click(showItem);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.menu().front().label() == "Show Window"; }, 5000));
    EXPECT_EQ(host.menu().front().id, showItem) << "relabelled in place, not rebuilt";

    // In Chinese: the labels follow at the next rebuild.
    app::AppLocale::instance().setUiLocale(app::LocaleId{"zh", "", ""});
    host.click(host.idOf("Show Window"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.menu().front().label() == "隐藏到托盘"; }, 5000));
    menu = host.menu();
    EXPECT_EQ(menu.back().label(), "退出应用");

    // Exit: the icon and the window go, and the process would end with 0.
    host.click(menu.back().id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.exitCodes.empty(); }, 5000));
    EXPECT_EQ(shell.exitCodes, std::vector<int>{0});
    EXPECT_FALSE(shell.hasIcon());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host.itemOnTheBus(); }, 5000)) << "the item stayed on the bus";
}

// A tray host that takes the question and never answers (D-Bus would wait
// 25 s) holds up neither the window's set-up nor its show; until it answers
// the window behaves as without a tray, so a close keeps it within reach.
TEST_F(RealTrayTest, ATrayHostThatNeverAnswersHoldsNothingBack) {
    g_trayAsked = true;
    SilentWatcherThread watcher;
    ASSERT_TRUE(watcher.start()) << "the silent StatusNotifierWatcher could not be registered";
    RealShell shell;
    ASSERT_TRUE(shell.started);
    QElapsedTimer elapsed;
    elapsed.start();
    bool done = false;
    app::spawn(shell.run(&done), "initialize");
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 3000)) << "set-up waited on the tray host";
    EXPECT_LT(elapsed.elapsed(), 3000);
    QQuickWindow* window = shell.mainWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 3000));
    EXPECT_FALSE(shell.manager->trayKnown());
    EXPECT_FALSE(shell.manager->hasTray());
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowStates().testFlag(Qt::WindowMinimized); }, 5000));
    EXPECT_TRUE(window->isVisible());
}

// The channel's answers where the session has no tray host, call by call in
// one session: what needs an icon says there is no tray, the menu is kept.
TEST_F(RealTrayTest, WithoutATrayTheChannelSaysSoAndKeepsTheMenu) {
    g_trayAsked = true;
    runner::RunnerOptions options;
    options.mainQml = app::mainQmlUrl();
    runner::RunnerHost host(std::move(options));
    ASSERT_TRUE(host.start());
    TrayChannel tray(host);
    const engine::EncodableValue menu =
        app::TrayIconApi::encodeMenu({{"show_window", "Show Window", app::TrayMenuItem::Kind::normal, false},
                                      {"", "", app::TrayMenuItem::Kind::separator, true},
                                      {"exit", "Exit", app::TrayMenuItem::Kind::normal, true}});
    const struct {
        const char* method;
        engine::EncodableValue arguments;
        const char* answer;
    } calls[] = {
        {"isAvailable", {}, "false"},
        {"setIcon", TrayChannel::field("iconPath", engine::EncodableValue("assets/images/app_icon.ico")),
         "error tray_failed: setIcon: this desktop has no system tray"},
        {"setToolTip", TrayChannel::field("toolTip", engine::EncodableValue("Qelmor")),
         "error tray_failed: setToolTip: this desktop has no system tray"},
        {"popUpContextMenu", {}, "error tray_failed: popUpContextMenu: the tray menu has not been set"},
        {"setContextMenu", TrayChannel::field("items", engine::EncodableValue("none")),
         "error tray_failed: setContextMenu: setContextMenu: \"items\" is not a list"},
        {"setContextMenu", menu, "ok"},
        {"popUpContextMenu", {}, "ok"},
        {"destroy", {}, "ok"},
        {"popUpContextMenu", {}, "error tray_failed: popUpContextMenu: the tray menu has not been set"},
        {"blink", {}, "not implemented"},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(tray.call(c.method, c.arguments), c.answer);
    }
    EXPECT_EQ(qelmor::testing::TrayIconServiceTestApi::icon(host.trayService()), nullptr);
}

// An image that does not load is an error, yet the icon is shown with the
// program's own image; a destroyed icon leaves the bus and a new one comes back.
TEST_F(RealTrayTest, AnImageThatDoesNotLoadLeavesTheProgramsImageAndADestroyedIconCanReturn) {
    if (g_trayAsked) GTEST_SKIP() << "this process already asked about the tray; run this case on its own";
    WatcherThread watcher;
    ASSERT_TRUE(watcher.start());
    runner::RunnerOptions options;
    options.mainQml = app::mainQmlUrl();
    runner::RunnerHost runner(std::move(options));
    ASSERT_TRUE(runner.start());
    TrayChannel tray(runner);
    ASSERT_EQ(tray.call("isAvailable"), "true");
    EXPECT_EQ(tray.call("setIcon", TrayChannel::field("iconPath", engine::EncodableValue("missing.png"))),
              "error icon_not_loaded: cannot load :/qt/qml/Qelmor/missing.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.items().size() == 1; }, 5000));
    TrayHost host;
    host.item = watcher.items().front();
    const QDBusArgument pixmaps =
        host.property("/StatusNotifierItem", kItemInterface, "IconPixmap").value<QDBusArgument>();
    pixmaps.beginArray();
    EXPECT_FALSE(pixmaps.atEnd()) << "the icon has no image";
    // No menu yet: the host is told there is none.
    EXPECT_EQ(host.menuPath(), "/NO_DBUSMENU");

    EXPECT_EQ(tray.call("destroy"), "ok");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host.itemOnTheBus(); }, 5000)) << "the item stayed on the bus";
    EXPECT_EQ(tray.call("isAvailable"), "true");
    EXPECT_EQ(tray.call("setContextMenu", app::TrayIconApi::encodeMenu(
                                              {{"exit", "Exit", app::TrayMenuItem::Kind::normal, false}})),
              "ok");
    EXPECT_EQ(tray.call("setIcon",
                        TrayChannel::field("iconPath", engine::EncodableValue("assets/images/app_icon.ico"))),
              "ok");
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.items().size() == 2; }, 5000)) << "no new item";
    host.item = watcher.items().back();
    const std::vector<TrayHost::MenuItem> menu = host.menu();
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu.front().label(), "Exit");
}

} // namespace

int main(int argc, char** argv) {
    pid_t xvfb = 0;
    pid_t bus = 0;
    char scratch[] = "/tmp/qelmor-real-tray-XXXXXX";
    const bool haveScratch = mkdtemp(scratch) != nullptr;
    const std::string busConfig = std::string(scratch) + "/session.conf";
    if (haveTool("/usr/bin/Xvfb") && haveTool("/usr/bin/dbus-daemon") && haveScratch) {
        // A display and a session bus of its own: nothing of the machine's desktop.
        const std::string display = startAndReadLine(
            [](int fd) {
                return std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(fd),
                                                "-screen",       "0",          "1600x1000x24",
                                                "-nolisten",     "tcp"};
            },
            xvfb);
        if (FILE* config = std::fopen(busConfig.c_str(), "w")) {
            std::fputs(kBusConfig, config);
            std::fclose(config);
        }
        const std::string address =
            display.empty() ? std::string()
                            : startAndReadLine(
                                  [&](int fd) {
                                      return std::vector<std::string>{
                                          "/usr/bin/dbus-daemon", "--config-file=" + busConfig, "--nofork",
                                          "--nopidfile", "--print-address=" + std::to_string(fd)};
                                  },
                                  bus);
        if (!display.empty() && !address.empty()) {
            setenv("DISPLAY", (":" + display).c_str(), 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            // Qt's own Linux theme, whatever the machine's desktop.
            unsetenv("QT_QPA_PLATFORMTHEME");
            unsetenv("XDG_CURRENT_DESKTOP");
            setenv("QELMOR_REAL_DESKTOP", "1", 1);
        }
    }
    int result = 0;
    {
        QGuiApplication application(argc, argv);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        qelmor::app::AppTheme::installApplicationFont();
        qelmor::app::QtScheduler scheduler;
        qelmor::app::setScheduler(&scheduler);
        qelmor::app::ScratchPreferences preferences;
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        qelmor::app::setScheduler(nullptr);
    }
    stopProgram(bus);
    stopProgram(xvfb);
    if (haveScratch) {
        std::remove(busConfig.c_str());
        rmdir(scratch);
    }
    return result;
}

#include "real_tray_test.moc"
