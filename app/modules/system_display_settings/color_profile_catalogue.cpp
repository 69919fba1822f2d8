/*
 * Reads a display's current colour profile and its available colour spaces, and derives from them
 * the list and selection of the page's selector. load starts both reads through loadPart, which
 * stores each result in its own part and emits changed() on its own, so one half can appear before
 * the other. Nothing derived is cached: items and shownSpace work from the parts at each call.
 * Starting a read and clear() both raise a part's generation, which makes results of earlier reads
 * stale.
 */
#include "app/modules/system_display_settings/color_profile_catalogue.h"

#include "app/channels/display_tuner_api.h"
#include "app/core/guarded.h"
#include "app/core/log.h"
#include "contracts/display_tuner.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace qelmor::app {

namespace {

namespace tuner_key = contracts::display_tuner::key;

// A missing key, a value of another type and an empty string all give nullopt, so callers need
// only one fallback.
std::optional<std::string> nonEmptyText(const ReplyMap& map, const char* key) {
    const auto found = map.find(key);
    if (found == map.end()) return std::nullopt;
    const auto* text = found->second.getIf<std::string>();
    if (text == nullptr || text->empty()) return std::nullopt;
    return *text;
}

} // namespace

ColorProfileCatalogue::ColorProfileCatalogue(DisplayTunerApi& displayTuner, QObject* parent)
    : QObject(parent), displayTuner_(displayTuner) {}

template <typename Value, typename Read>
QCoro::Task<void> ColorProfileCatalogue::loadPart(Part<Value>& part, Read read, const char* failure) {
    // Example: a read for display 1 takes generation 1, then one for display 2 takes 2. If the
    // first finishes last, 1 != 2 and its result is dropped. It also leaves loading alone, since
    // that flag belongs to the newer read.
    const uint64_t generation = ++part.generation;
    part.loading = true;
    emit changed();
    Value value{};
    try {
        value = co_await guarded(this, read());
    } catch (const std::exception& error) {
        if (generation == part.generation) Log::warning(std::string(failure) + error.what());
        value = Value{};
    }
    if (generation != part.generation) co_return;
    part.value = std::move(value);
    part.loading = false;
    emit changed();
}

QCoro::Task<void> ColorProfileCatalogue::load(int64_t displayId) {
    DisplayTunerApi& tuner = displayTuner_;
    // The reads start here, before either is awaited.
    QCoro::Task<void> profile = loadPart(
        profile_, [&tuner, displayId] { return tuner.getDisplayColorProfile(displayId); },
        "加载当前颜色描述文件失败: ");
    QCoro::Task<void> spaces = loadPart(
        spaces_, [&tuner, displayId] { return tuner.getAvailableColorSpaces(displayId); },
        "加载可用色彩空间失败: ");
    co_await std::move(profile);
    co_await std::move(spaces);
}

void ColorProfileCatalogue::clear() {
    // Raising the generations does not stop running reads; it makes them fail the check in
    // loadPart. They then skip resetting loading, so it is reset here.
    ++profile_.generation;
    ++spaces_.generation;
    profile_.value.reset();
    spaces_.value.clear();
    profile_.loading = spaces_.loading = false;
    emit changed();
}

std::string ColorProfileCatalogue::currentProfileName() const {
    if (profile_.value) {
        if (auto description = nonEmptyText(*profile_.value, tuner_key::kDescription)) return *description;
        if (auto name = nonEmptyText(*profile_.value, tuner_key::kName)) return *name;
    }
    return "sRGB";
}

std::vector<std::string> ColorProfileCatalogue::offeredSpaces() const {
    std::vector<std::string> offered;
    for (const ReplyMap& space : spaces_.value) {
        const auto supported = space.find(tuner_key::kIsSupported);
        const bool* flag = supported == space.end() ? nullptr : supported->second.getIf<bool>();
        // A space whose support flag is missing or not a bool is left out, like one marked false.
        if (flag == nullptr || !*flag) continue;
        const auto description = space.find(tuner_key::kDescription);
        const auto* text = description == space.end() ? nullptr : description->second.getIf<std::string>();
        if (text != nullptr) offered.push_back(*text);
    }
    return offered;
}

// Example: with "A" and "B" offered, a current "B" is shown as "B", but a current "C" as "A". With
// nothing offered, "C" itself is shown.
std::string ColorProfileCatalogue::shownSpace() const {
    const std::vector<std::string> offered = offeredSpaces();
    const std::string current = currentProfileName();
    if (std::find(offered.begin(), offered.end(), current) != offered.end()) return current;
    return offered.empty() ? current : offered.front();
}

QVariantList ColorProfileCatalogue::items() const {
    QVariantList items;
    for (const std::string& name : offeredSpaces()) {
        const QString text = QString::fromStdString(name);
        // Value and text are the same string, so value() matches an entry whenever the list is not
        // empty.
        items.append(QVariantMap{{QStringLiteral("value"), text}, {QStringLiteral("text"), text}});
    }
    return items;
}

} // namespace qelmor::app
