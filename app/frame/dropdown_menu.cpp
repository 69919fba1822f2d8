/*
 * Works out where a dropdown list goes and how large it is, and keeps track of which menus are
 * open. Each menu state enters a process-wide list when built and leaves it when destroyed;
 * closing all menus and asking whether one is open both walk that list. Opening and closing pass
 * through one setter, which signals the menu's own listeners and then a shared notifier. The rules
 * object relays that notifier and measures texts in the app font for the geometry.
 */
#include "app/frame/dropdown_menu.h"

#include "app/core/log.h"
#include "app/frame/app_theme.h"

#include <QFontMetricsF>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace qelmor::app {

namespace {

// Holds plain pointers and owns none of them; the constructor and destructor of DropdownMenuState
// keep it current.
std::vector<DropdownMenuState*>& liveMenus() {
    static std::vector<DropdownMenuState*> menus;
    return menus;
}

// Space left for the list under and over the button, keeping 16 from the edges.
double spaceBelow(double top, double height, double windowHeight) {
    return windowHeight - (top + height) - DropdownGeometry::kEdgeGap;
}
double spaceAbove(double top) {
    return top - DropdownGeometry::kEdgeGap;
}

// Space of 205 gives 200, space of 190 gives 182. Callers pass at least 180, so the floor of 120
// does not come into play for them.
double heightWithin(double space) {
    return std::max(space > 200 ? 200 : space - 8, 120.0);
}

} // namespace

// A text 100 wide gives 198; 50 is raised to 180 and 300 is cut to 350.
double DropdownGeometry::buttonWidth(std::optional<double> textWidth) {
    if (!textWidth) return 180;
    return std::clamp(*textWidth + 76 + 20 + 2, 180.0, 350.0);
}

// The widest item decides unless the button is wider: a text of 150.3 needs 151 + 24 + 20 + 8 =
// 203, which beats a button of 180. An item of unknown width counts as the button's width.
double DropdownGeometry::menuWidth(std::optional<double> buttonWidth,
                                   const std::vector<std::optional<double>>& itemTextWidths) {
    const double button = buttonWidth.value_or(120);
    double width = button;
    // An item: 12 either side, 4 and the 16-pixel check mark, inside the
    // list's padding of 4 either side; whole pixels, as text is laid out.
    for (const auto& text : itemTextWidths)
        width = std::max(width, text ? std::ceil(*text) + 24 + 20 + 2 * kListPadding : button);
    return std::clamp(width, 120.0, 400.0);
}

double DropdownGeometry::placementHeight(int itemCount) {
    return std::min(std::max(itemCount, 0) * kItemHeight, kMaxPlacementHeight);
}

// In a window 800 high, a button 40 high at 600 leaves 144 below and 584 above, so the list goes
// above; at 590 it leaves 154 and stays below.
bool DropdownGeometry::showAbove(std::optional<double> buttonTop, double buttonHeight, double windowHeight) {
    if (!buttonTop) return false;
    if (spaceBelow(*buttonTop, buttonHeight, windowHeight) >= 150) return false;
    return spaceAbove(*buttonTop) > 200;
}

// Above, the list moves up by its placement height plus a gap of 4; below, it starts at the
// button's lower edge.
double DropdownGeometry::menuOffset(bool above, int itemCount) {
    return above ? -placementHeight(itemCount) - 4 : kButtonHeight;
}

double DropdownGeometry::maxMenuHeight(std::optional<double> buttonTop, double buttonHeight,
                                       double windowHeight) {
    if (!buttonTop) return 200;
    const double below = spaceBelow(*buttonTop, buttonHeight, windowHeight);
    const double above = spaceAbove(*buttonTop);
    if (below >= 180) return heightWithin(below);
    if (above >= 180) return heightWithin(above);
    // With under 180 on either side the roomier one counts: 120 below and 90 above give 112.
    const double larger = std::max(below, above);
    return larger > 100 ? larger - 8 : 100;
}

DropdownMenuState::DropdownMenuState(QObject* parent) : QObject(parent) {
    liveMenus().push_back(this);
}

DropdownMenuState::~DropdownMenuState() {
    // Leaves the list before signalling, so a listener that calls anyMenuOpen() no longer counts
    // this menu.
    std::erase(liveMenus(), this);
    if (open_) emit DropdownOpenNotifier::instance().changed();
}

// Leaves an open menu open, even at zero; the count is checked only when opening.
void DropdownMenuState::setItemCount(int count) {
    if (count == itemCount_) return;
    itemCount_ = count;
    emit itemCountChanged();
}

void DropdownMenuState::setOverlayAvailable(bool available) {
    if (available == overlayAvailable_) return;
    overlayAvailable_ = available;
    emit overlayAvailableChanged();
}

void DropdownMenuState::toggleMenu() {
    open_ ? closeMenu() : openMenu();
}

void DropdownMenuState::openMenu() {
    if (itemCount_ <= 0 || open_) return;
    if (!overlayAvailable_) {
        Log::warning("CustomDropdownMenu: No Overlay widget found, cannot open menu");
        return;
    }
    setOpen(true);
}

void DropdownMenuState::closeMenu() {
    setOpen(false);
}

// The menu already counts as open when the overlay entry fails, so the state is taken back and
// listeners hear of it.
void DropdownMenuState::insertFailed(const QString& error) {
    Log::error("CustomDropdownMenu: Failed to insert overlay entry: " + error.toStdString());
    setOpen(false);
}

void DropdownMenuState::closeAllMenus() {
    // A copy: closing may destroy menus (a page reacting to it).
    const std::vector<DropdownMenuState*> menus = liveMenus();
    for (DropdownMenuState* menu : menus) {
        // Compares the address only, so a menu destroyed earlier in this loop is skipped without
        // being touched.
        if (std::find(liveMenus().begin(), liveMenus().end(), menu) == liveMenus().end()) continue;
        if (menu->isOpen()) menu->closeMenu();
    }
}

const std::vector<DropdownMenuState*>& DropdownMenuState::registry() {
    return liveMenus();
}

// The flag changes before either signal, so listeners read the new state; a call that changes
// nothing signals nothing.
void DropdownMenuState::setOpen(bool open) {
    if (open == open_) return;
    open_ = open;
    emit openChanged();
    emit DropdownOpenNotifier::instance().changed();
}

bool DropdownMenuState::anyMenuOpen() {
    return std::any_of(liveMenus().begin(), liveMenus().end(),
                       [](const DropdownMenuState* menu) { return menu->isOpen(); });
}

DropdownOpenNotifier& DropdownOpenNotifier::instance() {
    static DropdownOpenNotifier notifier;
    return notifier;
}

// Relays each menu's change, so the signal also fires when the answer stays the same, as when one
// of two open menus closes.
DropdownRules::DropdownRules(QObject* parent) : QObject(parent) {
    connect(&DropdownOpenNotifier::instance(), &DropdownOpenNotifier::changed, this,
            &DropdownRules::anyMenuOpenChanged);
}

double DropdownRules::textWidth(const QString& text, double pixelSize) {
    return QFontMetricsF(AppTheme::font(pixelSize)).horizontalAdvance(text);
}

double DropdownRules::buttonWidth(const QString& shownText) const {
    return DropdownGeometry::buttonWidth(textWidth(shownText, 14));
}

double DropdownRules::menuWidth(double buttonWidth, const QStringList& itemTexts) const {
    std::vector<std::optional<double>> widths;
    for (const QString& text : itemTexts)
        widths.emplace_back(textWidth(text, 12));
    // A width of zero or less counts as unknown, and the geometry then starts from 120.
    return DropdownGeometry::menuWidth(buttonWidth > 0 ? std::optional<double>(buttonWidth) : std::nullopt,
                                       widths);
}

int DropdownRules::indexOfValue(const QVariantList& items, const QVariant& value) {
    // An item without a "value" entry yields an invalid variant, which would equal an invalid
    // search value; returning early prevents that match.
    if (!value.isValid() || value.isNull()) return -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].toMap().value(QStringLiteral("value")) == value) return i;
    }
    return -1;
}

// An item without "text" adds an empty string, so positions still match those of the items.
QStringList DropdownRules::itemTexts(const QVariantList& items) {
    QStringList texts;
    for (const QVariant& item : items)
        texts << item.toMap().value(QStringLiteral("text")).toString();
    return texts;
}

} // namespace qelmor::app
