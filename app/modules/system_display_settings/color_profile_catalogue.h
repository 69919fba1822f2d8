#pragma once

#include "app/core/channel_replies.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <qcorotask.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::app {

class DisplayTunerApi;

// One display's colour profile selector: the profile Windows uses and the
// colour spaces it offers, read together.
class ColorProfileCatalogue : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(QString value READ value NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool fetchFailed READ fetchFailed NOTIFY changed)
public:
    explicit ColorProfileCatalogue(DisplayTunerApi& displayTuner, QObject* parent = nullptr);

    // Both reads at once; a failed one leaves its part empty (logged).
    QCoro::Task<void> load(int64_t displayId);
    // Forgets both parts; reads still running for them never write.
    void clear();

    const std::optional<ReplyMap>& currentProfile() const { return profile_.value; }
    const std::vector<ReplyMap>& availableSpaces() const { return spaces_.value; }
    bool isLoadingProfile() const { return profile_.loading; }
    bool isLoadingSpaces() const { return spaces_.loading; }

    // The current profile's description, else its name, else "sRGB".
    std::string currentProfileName() const;
    // The descriptions of the supported colour spaces, in their order.
    std::vector<std::string> offeredSpaces() const;
    // The current profile when offered, else the first offered, else the current.
    std::string shownSpace() const;

    QVariantList items() const;
    QString value() const { return QString::fromStdString(shownSpace()); }
    bool isLoading() const { return profile_.loading || spaces_.loading; }
    bool fetchFailed() const { return !profile_.value && spaces_.value.empty(); }

signals:
    void changed();

private:
    // Reads of one part may overlap (a new selection starts new ones): only
    // the latest started writes, so one display's profile never shows for another.
    template <typename Value> struct Part {
        Value value{};
        bool loading = false;
        uint64_t generation = 0;
    };
    template <typename Value, typename Read>
    QCoro::Task<void> loadPart(Part<Value>& part, Read read, const char* failure);

    DisplayTunerApi& displayTuner_;
    Part<std::optional<ReplyMap>> profile_;
    Part<std::vector<ReplyMap>> spaces_;
};

} // namespace qelmor::app
