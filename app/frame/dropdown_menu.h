#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace qelmor::app {

// Measuring and placement rules of CustomDropdownMenu, in logical pixels.
struct DropdownGeometry {
    static constexpr double kButtonHeight = 40;
    static constexpr double kItemHeight = 32;
    static constexpr double kMaxPlacementHeight = 200;
    static constexpr double kEdgeGap = 16;
    // The open list's padding around its items.
    static constexpr double kListPadding = 4;

    // A nullopt text width means measuring failed.
    static double buttonWidth(std::optional<double> textWidth);
    static double menuWidth(std::optional<double> buttonWidth,
                            const std::vector<std::optional<double>>& itemTextWidths);
    static double placementHeight(int itemCount);
    // `buttonTop`/`buttonHeight` in window coordinates; nullopt = not laid out.
    static bool showAbove(std::optional<double> buttonTop, double buttonHeight, double windowHeight);
    static double menuOffset(bool above, int itemCount);
    static double maxMenuHeight(std::optional<double> buttonTop, double buttonHeight, double windowHeight);
};

// Tells that some menu opened or closed (DropdownRules.anyMenuOpen follows).
class DropdownOpenNotifier : public QObject {
    Q_OBJECT
public:
    static DropdownOpenNotifier& instance();

signals:
    void changed();
};

// One menu's open state; every live menu is in the process-wide registry so
// the open ones can be closed together.
class DropdownMenuState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(int itemCount READ itemCount WRITE setItemCount NOTIFY itemCountChanged)
    // Whether the window has an overlay layer to draw the list into.
    Q_PROPERTY(
        bool overlayAvailable READ overlayAvailable WRITE setOverlayAvailable NOTIFY overlayAvailableChanged)
public:
    explicit DropdownMenuState(QObject* parent = nullptr);
    ~DropdownMenuState() override;

    bool isOpen() const { return open_; }
    int itemCount() const { return itemCount_; }
    void setItemCount(int count);
    bool overlayAvailable() const { return overlayAvailable_; }
    void setOverlayAvailable(bool available);

    Q_INVOKABLE void toggleMenu();
    Q_INVOKABLE void openMenu();
    Q_INVOKABLE void closeMenu();
    // The overlay could not take the list: the menu stays closed.
    Q_INVOKABLE void insertFailed(const QString& error);

    // Closes every live menu that is open.
    static void closeAllMenus();
    static bool anyMenuOpen();
    static const std::vector<DropdownMenuState*>& registry();

signals:
    void openChanged();
    void itemCountChanged();
    void overlayAvailableChanged();

private:
    void setOpen(bool open);
    bool open_ = false;
    int itemCount_ = 0;
    bool overlayAvailable_ = true;
};

// The rules for QML: measuring with the app font, widths and placement.
class DropdownRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Some menu is open: the frame's Escape shortcut stands back, so Escape
    // closes the menu first.
    Q_PROPERTY(bool anyMenuOpen READ anyMenuOpen NOTIFY anyMenuOpenChanged)
public:
    explicit DropdownRules(QObject* parent = nullptr);

    bool anyMenuOpen() const { return DropdownMenuState::anyMenuOpen(); }

    Q_INVOKABLE static double textWidth(const QString& text, double pixelSize);
    // For the text the button shows (the choice or the placeholder).
    Q_INVOKABLE double buttonWidth(const QString& shownText) const;
    Q_INVOKABLE double menuWidth(double buttonWidth, const QStringList& itemTexts) const;
    Q_INVOKABLE double placementHeight(int itemCount) const {
        return DropdownGeometry::placementHeight(itemCount);
    }
    Q_INVOKABLE bool showAbove(double buttonTop, double buttonHeight, double windowHeight) const {
        return DropdownGeometry::showAbove(buttonTop, buttonHeight, windowHeight);
    }
    Q_INVOKABLE double menuOffset(bool above, int itemCount) const {
        return DropdownGeometry::menuOffset(above, itemCount);
    }
    Q_INVOKABLE double maxMenuHeight(double buttonTop, double buttonHeight, double windowHeight) const {
        return DropdownGeometry::maxMenuHeight(buttonTop, buttonHeight, windowHeight);
    }
    Q_INVOKABLE void closeAllMenus() const { DropdownMenuState::closeAllMenus(); }

    // Items are maps {value, text}: the first whose value equals `value`, or -1.
    Q_INVOKABLE static int indexOfValue(const QVariantList& items, const QVariant& value);
    Q_INVOKABLE static QStringList itemTexts(const QVariantList& items);

signals:
    void anyMenuOpenChanged();
};

} // namespace qelmor::app
