#pragma once
// The edit record of a scene ("edit" in scene.json): how the recording is cut into the
// video. In fit mode the compiler fits the recording to the narration with the record's
// timing settings, holds, cuts and speed spans; in manual mode the shot list is the
// scene's picture, shot by shot.
#include "DodedaZid/JSON/JSONValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

struct Pace;
class QualityContract;

enum class EditMode { fit, manual };
std::string_view toString(EditMode mode);
std::optional<EditMode> parseEditMode(std::string_view word);

// A shot of a manual edit is play or hold; graphic exists for compiled shots.
enum class ShotKind { play, hold, graphic };
std::string_view toString(ShotKind kind);
std::optional<ShotKind> parseShotKind(std::string_view word);

// A fit-mode hold: the picture at frameSeconds (or at atSeconds) held for durationSeconds.
struct EditHold {
    std::string id;
    double atSeconds = 0;
    double durationSeconds = 0;
    std::optional<double> frameSeconds;
    // "auto" marks an element written by the automatic edit planner.
    std::optional<std::string> origin;

    static EditHold fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const EditHold&) const = default;
};

// A fit-mode cut of a source range; the action is "remove", "keep", "freeze" or "trim".
struct EditCut {
    std::string id;
    double startSeconds = 0;
    double endSeconds = 0;
    std::string action;
    std::optional<std::string> origin;

    static EditCut fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const EditCut&) const = default;
};

// One shot of a manual edit. A play shot shows startSeconds to endSeconds of the take
// (sped up by speed); a hold shows the picture at atSeconds for durationSeconds of video.
struct EditShot {
    std::string id;
    ShotKind type = ShotKind::play;
    std::optional<double> startSeconds;
    std::optional<double> endSeconds;
    std::optional<double> atSeconds;
    std::optional<double> durationSeconds;
    // True: the shot stays on the editor's time line but is left out of the video.
    std::optional<bool> removed;
    std::optional<double> speed;
    // The take the shot shows when the scene uses several; unset: the selected take.
    std::optional<std::string> take;

    static EditShot play(std::string id, double startSeconds, double endSeconds, std::optional<double> speed = {},
                         std::optional<bool> removed = {});
    static EditShot hold(std::string id, double atSeconds, double durationSeconds, std::optional<bool> removed = {});

    static EditShot fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const EditShot&) const = default;
};

// An authored fit-mode speed-up of a source range.
struct SpeedSpan {
    double startSeconds = 0;
    double endSeconds = 0;
    double speed = 1;
    std::optional<std::string> origin;

    static SpeedSpan fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const SpeedSpan&) const = default;
};

class SceneEdit {
public:
    static constexpr double defaultSpeechGapSeconds = 0.2;
    static constexpr double defaultSpeedRampSeconds = 0.3;

    EditMode mode = EditMode::fit;
    double openingHoldSeconds = 0.35;
    double endingHoldSeconds = 0.25;
    double speechLeadSeconds = 0.12;
    bool allowLongHolds = false;
    std::optional<double> openingFrameSeconds;
    std::optional<double> endingFrameSeconds;
    std::vector<EditHold> holds;
    std::vector<EditCut> cuts;
    std::vector<EditShot> shots;
    // Ids of narration lines that the video leaves out.
    std::optional<std::vector<std::string>> omittedNarration;
    std::optional<std::vector<SpeedSpan>> speed;
    std::optional<double> speedRampSeconds;

    // The speech gap and the longest hold either belong to the scene or follow the
    // tutorial's pace; setting them makes them the scene's own.
    double speechGapSeconds() const { return speechGapSeconds_; }
    void setSpeechGapSeconds(double seconds) {
        speechGapSeconds_ = seconds;
        speechGapIsOwn_ = true;
    }
    bool speechGapIsOwn() const { return speechGapIsOwn_; }
    double maxHoldSeconds() const { return maxHoldSeconds_; }
    void setMaxHoldSeconds(double seconds) {
        maxHoldSeconds_ = seconds;
        maxHoldIsOwn_ = true;
    }
    bool maxHoldIsOwn() const { return maxHoldIsOwn_; }

    static SceneEdit fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    // Seconds of ease of the scene's speed-ups: its own value, else the contract's, else
    // 0.3; never below 0.
    double speedRamp(const QualityContract* contract) const;
    // The timing values that are not the scene's own take the pace's values.
    void follow(const Pace& pace);

    bool operator==(const SceneEdit&) const = default;

private:
    double speechGapSeconds_ = defaultSpeechGapSeconds;
    bool speechGapIsOwn_ = false;
    double maxHoldSeconds_ = 8.0;
    bool maxHoldIsOwn_ = false;
};

} // namespace DodedaZid
