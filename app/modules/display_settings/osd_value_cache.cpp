/*
 * Holds one double per row of the settings table and mirrors it in the preferences. Changes go
 * through set(), which signals a row only when its value differs; loadAll() takes the same path by
 * way of loadRows(), so stored values reach the listeners like other changes. Saving runs either
 * for one row, started by startSave() and not awaited, or for the table in saveAll(). The row's
 * cacheKind picks the stored type in both directions, so saving and loading have to agree on it. A
 * std::exception from the store ends in the log, not at the caller.
 */
#include "app/modules/display_settings/osd_value_cache.h"

#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/sp.h"
#include "app/core/tasks.h"
#include "app/modules/display_settings/osd_mappings.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

namespace qelmor::app {

namespace settings = contracts::osd_settings;
using settings::kOsdSettings;

namespace {

std::string cacheValueText(const OsdValueCache::CacheValue& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) return std::to_string(*number);
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
    return osd::doubleText(std::get<double>(value));
}

// A stored enum index: a member when below the count, nothing when at or
// above it; a negative index is a broken store and stops the load.
std::optional<int> enumIndex(const char* key, const std::optional<int64_t>& stored, int count) {
    if (!stored) return std::nullopt;
    if (*stored < 0)
        throw std::out_of_range(std::string(key) + ": negative index " + std::to_string(*stored));
    if (*stored >= count) return std::nullopt;
    return static_cast<int>(*stored);
}

} // namespace

OsdValueCache::OsdValueCache(QObject* parent) : QObject(parent) {
    // The array has no initialiser of its own, so this loop gives each row its first value. It
    // writes past set(), so no valueChanged goes out.
    for (size_t row = 0; row < kRows; ++row)
        values_[row] = kOsdSettings[row].initial;
}

// Clamps before the cast, because converting a double outside the range of int is undefined: 3e9
// becomes 2147483647. A fraction is cut towards zero, so 49.9 gives 49.
int OsdValueCache::toInt(double value) {
    return static_cast<int>(
        std::clamp<double>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void OsdValueCache::set(size_t row, double value) {
    if (values_[row] == value) return;
    values_[row] = value;
    emit valueChanged(static_cast<int>(row));
}

// The alternative returned here decides which setter save() calls, so it has to match the getter
// loadRows() uses for the same kind. A boolean row keeps only zero or not zero: 2 is stored as
// true and comes back as 1.
OsdValueCache::CacheValue OsdValueCache::cacheValue(size_t row) const {
    switch (kOsdSettings[row].cacheKind) {
    case settings::CacheKind::boolean:
        return values_[row] != 0;
    case settings::CacheKind::decimalText:
        return values_[row];
    case settings::CacheKind::integer:
        break;
    }
    return int64_t{toInt(values_[row])};
}

void OsdValueCache::startSave(size_t row) {
    if (kOsdSettings[row].cacheKey.empty()) return;
    // Key and value are handed over as copies, so a later set() does not alter what this save
    // writes.
    spawn(save(std::string(kOsdSettings[row].cacheKey), cacheValue(row)), "OSD cache save");
}

QCoro::Task<void> OsdValueCache::saveAll() {
    Log::info("💾 保存所有设置到本地缓存...");
    std::string failure;
    try {
        // One try surrounds the loop: the first key that throws ends the run, and rows already
        // written stay written. Each value is read at its row's turn, so a change made during an
        // earlier await is still picked up.
        for (size_t row = 0; row < kRows; ++row) {
            const settings::OsdSetting& setting = kOsdSettings[row];
            // Not cached, or a state nobody read or chose (HDR): it stays unknown.
            const bool unknown = setting.initial < setting.minimum && values_[row] == setting.initial;
            // With an initial of -1 and a minimum of 0, for example, the row is skipped while it
            // holds -1 and written once it holds 0 or more.
            if (setting.cacheKey.empty() || unknown) continue;
            const std::string key(setting.cacheKey);
            if (setting.cacheKind == settings::CacheKind::boolean)
                co_await guarded(this, Sp::setBool(key, values_[row] != 0));
            else if (setting.cacheKind == settings::CacheKind::decimalText)
                co_await guarded(this, Sp::setString(key, osd::doubleText(values_[row])));
            else
                co_await guarded(this, Sp::setInt(key, toInt(values_[row])));
        }
        Log::info("✅ 所有设置已保存到缓存");
        co_return;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("❌ 保存设置到缓存失败: " + failure);
}

QCoro::Task<void> OsdValueCache::save(std::string key, CacheValue value) {
    // Made before the try, so the success line and the failure line can both show the value.
    const std::string text = cacheValueText(value);
    std::string failure;
    try {
        if (const auto* number = std::get_if<int64_t>(&value))
            co_await Sp::setInt(key, *number);
        else if (const auto* flag = std::get_if<bool>(&value))
            co_await Sp::setBool(key, *flag);
        else
            co_await Sp::setString(key, text);
        Log::info("💾 保存设置到缓存: " + key + " = " + text);
        co_return;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("❌ 保存单个设置到缓存失败: " + key + " = " + text + ", 错误: " + failure);
}

QCoro::Task<void> OsdValueCache::loadRows() {
    // Each row changes as its key is read, so a broken key keeps what came
    // before it. (Every co_await is a statement of its own: GCC 12 mislays
    // awaits inside conditions and argument lists.)
    for (size_t row = 0; row < kRows; ++row) {
        const settings::OsdSetting& setting = kOsdSettings[row];
        if (setting.cacheKey.empty()) continue;
        const std::string key(setting.cacheKey);
        if (setting.cacheKind == settings::CacheKind::boolean) {
            // A missing key gives no value and leaves the row as it is, here and in the branches
            // below.
            const std::optional<bool> stored = co_await guarded(this, Sp::getBool(key));
            if (stored) set(row, *stored ? 1 : 0);
        } else if (setting.cacheKind == settings::CacheKind::decimalText) {
            const std::optional<std::string> text = co_await guarded(this, Sp::getString(key));
            const std::optional<double> level = text ? osd::parseDouble(*text) : std::nullopt;
            if (level) set(row, *level);
        } else if (setting.numeric()) {
            const std::optional<int64_t> stored = co_await guarded(this, Sp::getInt(key));
            // The 64-bit number passes through toInt(), so a stored 5000000000 is loaded as
            // 2147483647.
            if (stored) set(row, toInt(*stored));
        } else {
            const std::optional<int64_t> stored = co_await guarded(this, Sp::getInt(key));
            // Both ends of the range count, so a row from 0 to 4 has 5 choices: index 4 is set, 5
            // is ignored, and -1 throws and ends the load.
            const int choices = static_cast<int>(setting.maximum - setting.minimum) + 1;
            if (const std::optional<int> index = enumIndex(key.c_str(), stored, choices)) set(row, *index);
        }
    }
}

QCoro::Task<void> OsdValueCache::loadAll() {
    Log::info("📱 从本地缓存加载所有设置...");
    std::string failure;
    try {
        co_await guarded(this, loadRows());
        Log::info("✅ 从缓存加载设置完成");
        Log::info("💡 缓存中的亮度值: " + std::to_string(intValue(OsdCommand::brightness)));
        Log::info("🎨 缓存中的色彩模式: " +
                  osd::toString(static_cast<osd::ColorMode>(intValue(OsdCommand::colorMode))));
        Log::info("🎮 缓存中的情景模式: " +
                  osd::toString(static_cast<osd::SceneMode>(intValue(OsdCommand::sceneMode))));
        co_return;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    Log::error("❌ 从缓存加载设置失败: " + failure);
}

} // namespace qelmor::app
