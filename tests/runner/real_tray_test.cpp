// The shell against a real desktop: Xvfb, the XEmbed system tray `trayer`,
// pointer clicks through `xdotool`. The runner's window and tray services
// with the app's tray manager over the real channels; only the process end
// is observed instead of happening. Skipped where the tools are missing.

#include "app/app_host.h"
#include "app/core/scheduler.h"
#include "app/core/tasks.h"
#include "app/frame/app_locale.h"
#include "app/frame/app_theme.h"
#include "app/shell/app_tray_manager.h"
#include "app/shell/shell_channels.h"
#include "app/shell/shell_dialogs.h"
#include "app/tools/offscreen_view.h"
#include "runner/runner_host.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The X platform plug-in and D-Bus keep allocations past exit and the
// plug-in is unloaded before the leak check, so its frames have no name to
// suppress: this desktop test leaves leak checking to the other binaries.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

namespace {

using namespace qelmor;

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

pid_t g_trayer = 0;

bool startTray() {
    g_trayer = startProgram({"/usr/bin/trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                             "--width", "160", "--height", "32", "--SetDockType", "true"});
    return g_trayer > 0 && QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000);
}

void xdotool(const QStringList& arguments) {
    QProcess::execute(QStringLiteral("/usr/bin/xdotool"), arguments);
}

void clickAt(QPoint point, int button) {
    xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()), "click",
             QString::number(button)});
}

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

// The runner's host with the app's shell over its channels.
class RealShell {
public:
    RealShell() {
        runner::RunnerOptions options;
        options.mainQml = app::mainQmlUrl();
        host = std::make_unique<runner::RunnerHost>(std::move(options));
        started = host->start();
        window = std::make_unique<app::WindowManagerChannel>(host->appMessenger(), app::scheduler());
        tray = std::make_unique<app::TrayIconChannel>(host->appMessenger(), app::scheduler());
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
    QSystemTrayIcon* icon() const { return host->trayService().icon(); }
    QMenu* menu() const { return host->trayService().menu(); }

    Settings settings;
    std::vector<int> exitCodes;
    bool started = false;
    std::unique_ptr<runner::RunnerHost> host;
    std::unique_ptr<app::WindowManagerChannel> window;
    std::unique_ptr<app::TrayIconChannel> tray;
    std::unique_ptr<app::AppTrayManager> manager;
};

class RealTrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("QELMOR_REAL_DESKTOP") != "1") GTEST_SKIP() << "needs Xvfb, trayer and xdotool";
        app::AppLocale::instance().setUiLocale(app::LocaleId{"en", "", ""});
    }

    // The whole screen once `shown` (the open menu) is exposed and painted.
    void shootScreen(QWidget* shown, const QString& name) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        QCoreApplication::processEvents();
        QDir().mkpath(QStringLiteral(QELMOR_SCREENSHOT_DIR));
        QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(QELMOR_SCREENSHOT_DIR "/") +
                                                             name);
    }
    QPoint centreOf(QMenu* menu, const QString& key) {
        for (QAction* action : menu->actions())
            if (action->objectName() == QStringLiteral("trayMenu_") + key)
                return menu->mapToGlobal(menu->actionGeometry(action).center());
        ADD_FAILURE() << "no menu item " << key.toStdString();
        return {};
    }
};

// First, while the desktop has no tray: the window is placed and shown, and a
// close that would hide it to the tray minimises it instead.
TEST_F(RealTrayTest, WithoutATrayTheWindowStaysReachable) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    RealShell shell;
    ASSERT_TRUE(shell.started);
    ASSERT_TRUE(shell.initialize());
    EXPECT_FALSE(shell.manager->hasTray());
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
    ASSERT_TRUE(startTray()) << "trayer did not come up";
    RealShell shell;
    ASSERT_TRUE(shell.started);
    ASSERT_TRUE(shell.initialize());
    ASSERT_TRUE(shell.manager->hasTray());
    QQuickWindow* window = shell.mainWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }));
    ASSERT_NE(shell.icon(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.icon()->geometry().isEmpty(); }, 5000))
        << "the icon was not embedded in the tray";
    const QPoint icon = shell.icon()->geometry().center();

    // Left click: hide; again: show.
    clickAt(icon, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
    clickAt(icon, 1);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->isVisible() && shell.manager->isWindowVisible(); }, 5000));

    // Right click: the menu, in English.
    clickAt(icon, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.menu() != nullptr && shell.menu()->isVisible(); }, 5000));
    EXPECT_EQ(shell.menu()->actions().front()->text(), "Hide to Tray");
    shootScreen(shell.menu(), QStringLiteral("tray_menu_en.png"));

    // "Hide to Tray" from the menu hides; the menu then offers "Show Window".
    clickAt(centreOf(shell.menu(), "show_window"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.menu()->actions().front()->text() == "Show Window"; }));

    // In Chinese: the labels follow at the next rebuild.
    app::AppLocale::instance().setUiLocale(app::LocaleId{"zh", "", ""});
    clickAt(icon, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.menu()->isVisible(); }, 5000));
    clickAt(centreOf(shell.menu(), "show_window"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.menu()->actions().front()->text() == "隐藏到托盘"; }));
    clickAt(icon, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.menu()->isVisible(); }, 5000));
    EXPECT_EQ(shell.menu()->actions().back()->text(), "退出应用");
    shootScreen(shell.menu(), QStringLiteral("tray_menu_zh.png"));

    // Exit: the icon and the window go, and the process would end with 0.
    clickAt(centreOf(shell.menu(), "exit"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.exitCodes.empty(); }, 5000));
    EXPECT_EQ(shell.exitCodes, std::vector<int>{0});
    EXPECT_EQ(shell.icon(), nullptr);
    EXPECT_FALSE(window->isVisible());
}

} // namespace

int main(int argc, char** argv) {
    pid_t xvfb = 0;
    const bool tools =
        haveTool("/usr/bin/Xvfb") && haveTool("/usr/bin/trayer") && haveTool("/usr/bin/xdotool");
    if (tools) {
        // A display of its own: Xvfb picks a free number and writes it to the pipe.
        int pipeEnds[2];
        if (pipe(pipeEnds) == 0) {
            xvfb = startProgram({"/usr/bin/Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0",
                                 "1600x1000x24", "-nolisten", "tcp"});
            close(pipeEnds[1]);
            char number[16] = {};
            const ssize_t length = xvfb > 0 ? read(pipeEnds[0], number, sizeof number - 1) : -1;
            close(pipeEnds[0]);
            if (length > 0) {
                setenv("DISPLAY", (":" + std::string(number, strcspn(number, "\n"))).c_str(), 1);
                setenv("QT_QPA_PLATFORM", "xcb", 1);
                setenv("QELMOR_REAL_DESKTOP", "1", 1);
            }
        }
    }
    int result = 0;
    {
        QApplication application(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        qelmor::app::AppTheme::installApplicationFont();
        qelmor::app::QtScheduler scheduler;
        qelmor::app::setScheduler(&scheduler);
        qelmor::app::ScratchPreferences preferences;
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        qelmor::app::setScheduler(nullptr);
    }
    stopProgram(g_trayer);
    stopProgram(xvfb);
    return result;
}
