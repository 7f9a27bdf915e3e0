#pragma once
// Draws the recorded pointer, its click rings and the re-drawn menus into a new movie of
// a finished take: reads the take's clean tutorial.mov and a pointer track (the take's
// own cursor-track.json or an edited one), lays the pointer pictures over every needed
// master frame at the master's own pixel size, encodes the result beside the master,
// validates it and leaves the validation report and final-frame picture beside it. The
// master and the track are only read, and no existing file is ever overwritten.
#include "Recorder/RecordingCore/CaptureWords.h"
#include "Recorder/RecordingCore/CursorPlayback.h"
#include "Recorder/RecordingKit/CursorArtwork.h"
#include "PlatformKit/Pictures/PixelPicture.h"
#include "Recorder/RecordingKit/MovieFrames.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace RecordingKit {
using PlatformKit::PixelPicture;
}

namespace RecordingKit::CursorMovieRenderer {

using WarningsAction = std::function<void(const std::vector<RecordingCore::RecordingWarning>&)>;

// Renders directory/outputName and returns its path. `track` absent means the take's own
// cursor-track.json. The output name must be a plain file name ending in ".mov" other
// than "tutorial.mov"; codec hevc or h264; fps 30 or 60. onWarnings gets the
// validation's warnings once, after the report is written. Throws RecordingError with
// the renderer's messages, passes on the errors of the track, the movie libraries, the
// validator and the file system, and throws CancellationError when asked to stop; a
// movie that was not finished is removed.
std::filesystem::path render(const std::filesystem::path& directory,
                             const std::optional<std::filesystem::path>& track, const std::string& outputName,
                             RecordingCore::RecordingCodec codec, std::int64_t fps,
                             RecordingCore::RecordingValidationMode validationMode,
                             const WarningsAction& onWarnings = {}, std::stop_token stop = {});

// The pixel size of a movie's first video track; none when it cannot be read.
std::optional<std::pair<std::int64_t, std::int64_t>> pixelSize(const std::filesystem::path& movie);

// Each menu showing's drawn stage, by the showing's start, made once per render.
using MenuStageCache = std::map<std::int64_t, CursorArtwork::MenuStage>;

// Lets go of the stages of the showings that have ended by time t, for a caller whose
// times only grow: 300 menus of a long take must not all stay in memory.
void dropClosedStages(MenuStageCache& stages, const RecordingCore::CursorPlayback& playback, std::int64_t t);

// One output frame at time t: the master picture with, on top, the fading rings of recent
// clicks and either the pointer glyph at its recorded point or, while a menu shows, the
// drawn menu with its veil, bar, panels, press pulses and the pointer travelling through
// it. Writes every pixel of the target (W × H); never fails: a menu that cannot be drawn
// is left out and a shape without a glyph draws no pointer.
void composeFrame(const PixelPicture& source, const RecordingCore::CursorPlayback& playback, std::int64_t t,
                  const PixelPicture& clickRing, MenuStageCache& stages, double menuScale,
                  const std::map<RecordingCore::CursorShape, CursorArtwork::Glyph>& glyphs,
                  PixelPicture& target);

// The areas of a W × H frame that the rings and pointer of time t cover, widened to whole
// blocks of alignX × alignY pixels and merged where they overlap; none when the whole
// frame is drawn over (a menu shows). Pixels outside them stay as the master's.
std::optional<std::vector<PictureArea>> drawnAreas(const RecordingCore::CursorPlayback& playback, std::int64_t t,
                                                   const std::map<RecordingCore::CursorShape, CursorArtwork::Glyph>& glyphs,
                                                   int width, int height, int alignX, int alignY);

// The rings and pointer of time t drawn over the areas of a decoded master picture, as
// patches for the movie writer.
void composeAreas(MovieFrameReader& reader, const DecodedPicture& source, const std::vector<PictureArea>& areas,
                  const RecordingCore::CursorPlayback& playback, std::int64_t t, const PixelPicture& clickRing,
                  MenuStageCache& stages, double menuScale,
                  const std::map<RecordingCore::CursorShape, CursorArtwork::Glyph>& glyphs, int width, int height,
                  std::vector<PicturePatch>& patches);

} // namespace RecordingKit::CursorMovieRenderer
