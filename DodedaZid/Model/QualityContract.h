#pragma once
// A tutorial's production quality contract: whether measured uncovered picture is reduced
// and which checks block completion, with six pace limits. A tutorial may give some of
// the limits itself and the rest follow its video kind's pace; the contract remembers
// which it gave, and only those are written back or reported as the tutorial's own.
#include "DodedaZid/JSON/JSONValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "DodedaZid/Quality/Pace.h"

namespace DodedaZid {

class QualityContract {
public:
    // The six limits in their fixed order, those of the pace; the key at position i owns
    // bit i of ownBits.
    static constexpr const std::array<std::string_view, 6>& qualityKeys = Pace::qualityKeys;

    bool reduceUncovered = true;
    bool requireListening = true;
    bool requireAlignmentEvidence = true;
    std::vector<std::string> allowDeadAirScenes;
    // How long speed-ups ease in and out; unset means 0.3 s, 0 no easing.
    std::optional<double> speedRampSeconds;

    static QualityContract fromJSON(const JSONValue& json, const std::string& path);
    // Only the given limits are written, whatever follow() filled in.
    JSONValue json() const;

    double staticKeepSeconds() const { return limits_[0]; }
    double readingKeepSeconds() const { return limits_[1]; }
    double maxWaitSeconds() const { return limits_[2]; }
    double maxSpeed() const { return limits_[3]; }
    double maxSilentStaticSeconds() const { return limits_[4]; }
    double maxOpeningSilenceSeconds() const { return limits_[5]; }
    // Each setter stores the value and marks the limit as the tutorial's own.
    void setStaticKeepSeconds(double value) { setLimit(0, value); }
    void setReadingKeepSeconds(double value) { setLimit(1, value); }
    void setMaxWaitSeconds(double value) { setLimit(2, value); }
    void setMaxSpeed(double value) { setLimit(3, value); }
    void setMaxSilentStaticSeconds(double value) { setLimit(4, value); }
    void setMaxOpeningSilenceSeconds(double value) { setLimit(5, value); }

    std::uint8_t ownBits() const { return ownBits_; }
    // The quality keys the tutorial gave itself.
    std::set<std::string> given() const;
    // The current value of a limit, given or not; none for a name that is no quality key.
    std::optional<double> value(std::string_view name) const;
    // The limit's value when the tutorial gave it, else none.
    std::optional<double> ownValue(std::string_view name) const;
    // Fills the limits the tutorial did not give from a video kind's pace; the given set
    // does not change.
    void follow(const Pace& pace);

    bool operator==(const QualityContract&) const = default;

private:
    static std::optional<std::size_t> index(std::string_view name);
    void setLimit(std::size_t i, double value) {
        limits_[i] = value;
        ownBits_ = static_cast<std::uint8_t>(ownBits_ | (1u << i));
    }

    // The defaults equal the pace used when a tutorial's video kind is unknown.
    std::array<double, 6> limits_ = {0.6, 1.5, 2.5, 8, 2, 1};
    std::uint8_t ownBits_ = 0;
};

} // namespace DodedaZid
