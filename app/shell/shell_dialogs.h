#pragma once

#include "app/shell/exit_policy.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <coroutine>

class QQmlEngine;
class QJSEngine;

namespace qelmor::app {

// The close confirmation and About dialogs, drawn by the root view
// (ShellDialogHost.qml) and asked for from C++. Process-wide.
class ShellDialogs : public QObject, public ShellDialogPresenter {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool closeDialogOpen READ closeDialogOpen NOTIFY closeDialogOpenChanged)
    // What the About dialog says about this program.
    Q_PROPERTY(QString programName READ programName CONSTANT)
    Q_PROPERTY(QString programVersion READ programVersion CONSTANT)
    Q_PROPERTY(QString platformName READ platformName CONSTANT)
public:
    static ShellDialogs& instance();
    static ShellDialogs* create(QQmlEngine*, QJSEngine*);

    QCoro::Task<CloseDialogResult> showCloseDialog() override;
    void showAboutDialog() override;

    bool closeDialogOpen() const { return waiter_ != nullptr; }

    // The product name and version this build carries ("1.1.3"; with the
    // build number in brackets when it has one), and the platform it was built for.
    static QString programName();
    static QString programVersion();
    static QString platformName();

    // The root view's dialog host comes and goes with the root view.
    Q_INVOKABLE void attachHost();
    Q_INVOKABLE void detachHost();
    bool hasHost() const { return hosts_ > 0; }

    // The dialog closed with a choice; a second answer is ignored.
    // `choice` is a CloseAction value (0 minimise, 1 exit, 2 cancel); others count as cancel.
    Q_INVOKABLE void finishCloseDialog(int choice, bool remember);
    // The dialog went without an answer.
    Q_INVOKABLE void dismissCloseDialog();

signals:
    void closeDialogRequested();
    void aboutDialogRequested();
    void closeDialogOpenChanged();

private:
    // Only instance(): QML 6.4 would build its own copy through a public
    // default constructor instead of asking create().
    ShellDialogs() = default;

    struct Waiter {
        std::coroutine_handle<> handle;
        CloseDialogResult result;
    };
    class ResultAwaitable;
    void answer(CloseDialogResult result);

    int hosts_ = 0;
    Waiter* waiter_ = nullptr;
};

} // namespace qelmor::app
