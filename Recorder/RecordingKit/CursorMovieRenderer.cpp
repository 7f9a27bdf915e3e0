#include "Recorder/RecordingKit/CursorMovieRenderer.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"
#include "Recorder/RecordingCore/CaptureModes.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "PlatformKit/Pictures/CairoCanvas.h"
#include "Recorder/RecordingKit/Cancellation.h"
#include "Recorder/RecordingKit/FramePictures.h"
#include "Recorder/RecordingKit/MovieFrames.h"
#include "Recorder/RecordingKit/NewFiles.h"
#include "Recorder/RecordingKit/VideoEncoding.h"
#include "Recorder/RecordingKit/VideoValidator.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace RecordingKit::CursorMovieRenderer {

using PlatformKit::CairoCanvas;
using PlatformKit::CairoSource;

using namespace RecordingCore;

namespace {

// How long a click ring stays visible.
constexpr std::int64_t clickLookBack = 400000000;
// The largest track file that is read.
constexpr std::uintmax_t largestTrack = 268435456;
constexpr std::int64_t validationTolerance = 2000000;
constexpr std::int64_t durationTolerance = 100000000;
// Life of a press pulse in a menu, on the menu's animation clock.
constexpr double pulseSeconds = 0.34;

// Draws a picture scaled to width × height with its top-left corner at (x, y).
void lay(cairo_t* cr, const PixelPicture& picture, double x, double y, double width, double height,
         double alpha) {
    if (picture.empty() || !(alpha > 0))
        return;
    CairoSource source(picture);
    if (!source.ok())
        return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, width / picture.width, height / picture.height);
    cairo_set_source_surface(cr, source.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    if (alpha < 1)
        cairo_paint_with_alpha(cr, alpha);
    else
        cairo_paint(cr);
    cairo_restore(cr);
}

// A ring of the given diameter centred on a point.
void ring(cairo_t* cr, const PixelPicture& clickRing, const CursorPoint& centre, double diameter,
          double alpha) {
    lay(cr, clickRing, centre.x - diameter / 2, centre.y - diameter / 2, diameter, diameter, alpha);
}

// A glyph with its hot spot on the point.
void pointer(cairo_t* cr, const CursorArtwork::Glyph& glyph, const CursorPoint& point) {
    lay(cr, glyph.image, point.x - glyph.hotX, point.y - glyph.hotY, glyph.width, glyph.height, 1);
}

void copyPicture(const PixelPicture& source, PixelPicture& target) {
    if (source.width == target.width && source.height == target.height && source.stride == target.stride) {
        std::memcpy(target.bytes.data(), source.bytes.data(), target.bytes.size());
        return;
    }
    // A frame of another size lies at the top-left corner over black.
    std::fill(target.bytes.begin(), target.bytes.end(), 0);
    const int rows = std::min(source.height, target.height);
    const auto rowBytes = static_cast<std::size_t>(std::min(source.width, target.width)) * 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(target.row(y), source.row(y), rowBytes);
    for (int y = 0; y < target.height; ++y)
        for (int x = 0; x < target.width; ++x)
            if (y >= rows || static_cast<std::size_t>(x) * 4 >= rowBytes)
                target.row(y)[x * 4 + 3] = 255;
}

// Draws the menu of a showing; false when its stage cannot be made, so that the frame is
// drawn as if no menu showed.
bool drawMenu(cairo_t* cr, const PixelPicture& source, const CursorPlayback& playback,
              const CursorMenuShow& show, std::int64_t t, const PixelPicture& clickRing,
              MenuStageCache& stages, double menuScale,
              const std::map<CursorShape, CursorArtwork::Glyph>& glyphs, int width, int height) {
    const CursorTrackDocument& document = playback.document();
    const MenuPicture& picture = show.picture;
    auto cached = stages.find(show.start);
    if (cached == stages.end()) {
        const bool dark = picture.dark.value_or(CursorArtwork::frameAppearsDark(source));
        try {
            cached =
                stages.emplace(show.start, CursorArtwork::menuStage(picture, menuScale, dark, width, height))
                    .first;
        } catch (const RecordingError&) {
            return false;
        }
    }
    const CursorArtwork::MenuStage& stage = cached->second;

    const double g = picture.animationTime(static_cast<double>(t - show.start) / 1e9,
                                           static_cast<double>(show.end - show.start) / 1e9);
    const double fadeIn = MenuPicture::smoothstep(g / MenuPicture::barFadeSeconds);
    const double fadeOut =
        g <= picture.closeFadeStart()
            ? 1
            : std::clamp((picture.totalSeconds() - g) / MenuPicture::closeFadeSeconds, 0.0, 1.0);
    const double visibility = fadeOut * fadeIn;

    const double veil = visibility * 0.18;
    if (veil > 0.002) {
        cairo_set_source_rgba(cr, 0, 0, 0, veil);
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_fill(cr);
    }
    if (visibility > 0) {
        const PixelPicture& bar =
            g >= MenuPicture::titleHighlightTime ? stage.barHighlighted : stage.barPlain;
        lay(cr, bar, 0, -stage.scale * 6 * (1 - fadeIn), bar.width, bar.height, visibility);
    }
    for (std::size_t i = 0; i < stage.panels.size(); ++i) {
        const auto level = static_cast<std::int64_t>(i);
        const double open = picture.levelOpenStart(level);
        if (g < open)
            continue;
        const double reveal = MenuPicture::smoothstep((g - open) / MenuPicture::openAnimSeconds);
        const double opacity = fadeOut * reveal;
        if (opacity <= 0)
            continue;
        const PixelPicture& panels =
            g >= picture.levelHighlightTime(level) ? stage.panels[i].highlighted : stage.panels[i].plain;
        const double slide = (1 - reveal) * 6 * stage.scale;
        if (i == 0)
            lay(cr, panels, stage.panelsLeft, stage.panelsTop - slide, panels.width, panels.height, opacity);
        else
            lay(cr, panels, stage.panelsLeft - slide, stage.panelsTop, panels.width, panels.height, opacity);
    }
    if (document.clickEffects) {
        const CursorPoint pressPoint = stage.rowCenters.empty() ? stage.titleCenter : stage.rowCenters.back();
        const std::pair<double, CursorPoint> pulses[] = {{MenuPicture::approachSeconds, stage.titleCenter},
                                                         {picture.pressSeconds(), pressPoint}};
        for (const auto& [at, centre] : pulses) {
            if (!(at <= g && g < at + pulseSeconds))
                continue;
            const double progress = (g - at) / pulseSeconds;
            ring(cr, clickRing, centre, (progress * 1.2 + 0.65) * document.cursorSize,
                 fadeOut * (1 - progress));
        }
    }
    const auto before = playback.pose(show.start);
    const auto now = playback.pose(t);
    const CursorPoint start = before ? before->point : stage.titleCenter;
    const CursorPoint end = now ? now->point : start;
    if (const auto arrow = glyphs.find(CursorShape::arrow); arrow != glyphs.end())
        pointer(cr, arrow->second, stage.pointerPoint(g, picture, start, end));
    return true;
}

} // namespace

namespace {

// The rings, pointer and menu of time t drawn over a target that shows the frame's area
// from (originX, originY); `source` is the whole master picture while a menu shows.
void drawOver(PixelPicture& target, int originX, int originY, const PixelPicture& source,
              const CursorPlayback& playback, std::int64_t t, const PixelPicture& clickRing,
              MenuStageCache& stages, double menuScale,
              const std::map<CursorShape, CursorArtwork::Glyph>& glyphs, int width, int height) {
    CairoCanvas canvas(target);
    if (!canvas.ok())
        return;
    cairo_t* cr = canvas.context();
    cairo_translate(cr, -originX, -originY);
    const CursorTrackDocument& document = playback.document();

    for (const CursorClick& click : playback.clicks(t, clickLookBack)) {
        const double age =
            static_cast<double>(t - click.timeNanoseconds) / static_cast<double>(clickLookBack);
        ring(cr, clickRing, click.point, document.cursorSize * (age * 1.2 + 0.65), 1 - age);
    }

    const auto show = playback.menu(t);
    if (!show || !drawMenu(cr, source, playback, *show, t, clickRing, stages, menuScale, glyphs, width, height)) {
        if (const auto pose = playback.pose(t))
            if (const auto glyph = glyphs.find(pose->shape); glyph != glyphs.end())
                pointer(cr, glyph->second, pose->point);
    }
    canvas.flush();
}

} // namespace

void composeFrame(const PixelPicture& source, const CursorPlayback& playback, std::int64_t t,
                  const PixelPicture& clickRing, MenuStageCache& stages, double menuScale,
                  const std::map<CursorShape, CursorArtwork::Glyph>& glyphs, PixelPicture& target) {
    copyPicture(source, target);
    drawOver(target, 0, 0, source, playback, t, clickRing, stages, menuScale, glyphs, target.width,
             target.height);
}

std::optional<std::vector<PictureArea>> drawnAreas(const CursorPlayback& playback, std::int64_t t,
                                                   const std::map<CursorShape, CursorArtwork::Glyph>& glyphs,
                                                   int width, int height, int alignX, int alignY) {
    // A menu's veil darkens the whole frame.
    if (playback.menu(t))
        return std::nullopt;
    struct Box {
        double left, top, right, bottom;
    };
    std::vector<Box> boxes;
    const double size = playback.document().cursorSize;
    for (const CursorClick& click : playback.clicks(t, clickLookBack)) {
        const double age = static_cast<double>(t - click.timeNanoseconds) / static_cast<double>(clickLookBack);
        const double radius = size * (age * 1.2 + 0.65) / 2;
        boxes.push_back({click.point.x - radius, click.point.y - radius, click.point.x + radius,
                         click.point.y + radius});
    }
    if (const auto pose = playback.pose(t))
        if (const auto glyph = glyphs.find(pose->shape); glyph != glyphs.end()) {
            const double left = pose->point.x - glyph->second.hotX;
            const double top = pose->point.y - glyph->second.hotY;
            boxes.push_back({left, top, left + glyph->second.width, top + glyph->second.height});
        }
    std::vector<PictureArea> areas;
    for (const Box& box : boxes) {
        // Widened by the reach of the picture filter, out to whole colour blocks, inside
        // the frame.
        constexpr double reach = 3;
        const double limit = 1e6;
        const auto floorTo = [](double v, int step) {
            return static_cast<int>(std::floor(v / step)) * step;
        };
        const auto ceilTo = [](double v, int step) {
            return static_cast<int>(std::ceil(v / step)) * step;
        };
        if (!(std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.right) &&
              std::isfinite(box.bottom)))
            continue;
        const int left = std::max(0, floorTo(std::clamp(box.left - reach, -limit, limit), alignX));
        const int top = std::max(0, floorTo(std::clamp(box.top - reach, -limit, limit), alignY));
        const int right = std::min(width, ceilTo(std::clamp(box.right + reach, -limit, limit), alignX));
        const int bottom = std::min(height, ceilTo(std::clamp(box.bottom + reach, -limit, limit), alignY));
        if (right > left && bottom > top)
            areas.push_back({left, top, right - left, bottom - top});
    }
    // Overlapping areas become one, so that no pixel is drawn twice.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < areas.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < areas.size() && !merged; ++j) {
                PictureArea& a = areas[i];
                const PictureArea& b = areas[j];
                if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height) {
                    const int right = std::max(a.x + a.width, b.x + b.width);
                    const int bottom = std::max(a.y + a.height, b.y + b.height);
                    a.x = std::min(a.x, b.x);
                    a.y = std::min(a.y, b.y);
                    a.width = right - a.x;
                    a.height = bottom - a.y;
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
            }
    }
    return areas;
}

void composeAreas(MovieFrameReader& reader, const DecodedPicture& source, const std::vector<PictureArea>& areas,
                  const CursorPlayback& playback, std::int64_t t, const PixelPicture& clickRing,
                  MenuStageCache& stages, double menuScale,
                  const std::map<CursorShape, CursorArtwork::Glyph>& glyphs, int width, int height,
                  std::vector<PicturePatch>& patches) {
    for (const PictureArea& area : areas) {
        PixelPicture pixels = reader.pixels(source, area);
        drawOver(pixels, area.x, area.y, pixels, playback, t, clickRing, stages, menuScale, glyphs, width, height);
        patches.push_back({area.x, area.y, std::move(pixels)});
    }
}

void dropClosedStages(MenuStageCache& stages, const CursorPlayback& playback, std::int64_t t) {
    std::erase_if(stages, [&](const auto& entry) {
        return std::none_of(playback.menus().begin(), playback.menus().end(), [&](const CursorMenuShow& show) {
            return show.start == entry.first && show.end > t;
        });
    });
}

namespace {

std::string dimension(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " \u00D7 " + std::to_string(height);
}

// The next master frame, which must have a picture of the master's size and come after
// the one before.
std::optional<MovieFrame> decodeNext(MovieFrameReader& reader, std::int64_t& lastTime, std::int64_t width,
                                     std::int64_t height, bool passThrough) {
    auto frame = reader.next(!passThrough, passThrough);
    if (!frame)
        return std::nullopt;
    if (!frame->pts || *frame->pts <= lastTime || (passThrough ? !frame->decoded : frame->picture.empty()))
        throw RecordingError::io("Master contains an invalid or out-of-order video frame.");
    // Drawn into a movie of the first size, a frame of another size would lose its edges
    // or gain black ones.
    if (frame->width != width || frame->height != height)
        throw RecordingError::invalid("The master's picture size changes from " + dimension(width, height) +
                                      " to " + dimension(frame->width, frame->height) +
                                      " during the movie. Export tutorial.mov at one size, then render again.");
    lastTime = *frame->pts;
    return frame;
}

// "Cannot start cursor export." with the system's reason why the movie cannot be made.
RecordingError cannotStart(int error) {
    return RecordingError::io("Cannot start cursor export: " + PlatformKit::errnoText(error) + ".");
}

RecordingError refusingToOverwrite(const std::string& outputName) {
    return RecordingError::io("Refusing to overwrite " + outputName + ". Choose a new output name.");
}

std::string descriptionOf(const std::exception& error) {
    if (const auto* recording = dynamic_cast<const RecordingError*>(&error))
        return recording->description();
    return error.what();
}

} // namespace

std::filesystem::path render(const std::filesystem::path& directory,
                             const std::optional<std::filesystem::path>& track, const std::string& outputName,
                             RecordingCodec codec, std::int64_t fps, RecordingValidationMode validationMode,
                             const WarningsAction& onWarnings, std::stop_token stop) {
    // Checks: nothing is written until every one has passed.
    if (!takeCodecs().contains(codec) || (fps != 30 && fps != 60) || !outputName.ends_with(".mov") ||
        outputName.find('/') != std::string::npos || outputName == ".mov" || outputName == "tutorial.mov")
        throw RecordingError::invalid("Invalid renderer output name or FPS.");

    const std::filesystem::path trackFile = track.value_or(directory / CursorTrackDocument::fileName);
    std::string trackText;
    try {
        trackText = PlatformKit::readRegularFile(trackFile, largestTrack);
    } catch (const PlatformKit::SystemError& error) {
        if (error.error() == EFBIG)
            throw RecordingError::invalid("Cursor track exceeds 256 MiB.");
        throw;
    }
    CursorPlayback playback(CursorTrackDocument::decode(trackText));
    trackText = {};
    const CursorTrackDocument& document = playback.document();
    if (document.video != "tutorial.mov")
        throw RecordingError::invalid(
            "Render against this session's clean tutorial.mov, not an arbitrary video path.");

    const std::filesystem::path output = directory / outputName;
    struct stat status {};
    if (::lstat(output.c_str(), &status) == 0)
        throw refusingToOverwrite(outputName);
    if (errno != ENOENT)
        throw cannotStart(errno);

    MovieFrameReader master(directory / "tutorial.mov");
    if (master.videoTrackCount() == 0)
        throw RecordingError::io("Master has no video track.");
    const std::int64_t width = master.width();
    const std::int64_t height = master.height();
    if (std::abs(width - document.pixelWidth) > 1 || std::abs(height - document.pixelHeight) > 1)
        throw RecordingError::invalid(
            "Cursor track (" + dimension(document.pixelWidth, document.pixelHeight) + ") and master (" +
            dimension(width, height) + ") pixel dimensions differ.");
    const auto masterDuration = master.duration();
    if (!masterDuration || std::abs(*masterDuration - document.durationNanoseconds) > durationTolerance)
        throw RecordingError::invalid(
            "Cursor track and master durations differ. Do not retime only one of them.");
    if (master.startDecoding() != MovieFrameReader::DecoderStart::started)
        throw RecordingError::io("Cannot decode the master.");
    MovieFrameWriter writer(output);
    if (!writer.addVideoInput(VideoEncoding::settings(codec, width, height, fps)))
        throw RecordingError::io(
            "Encoder rejected native dimensions. Choose a different codec; no downscaling was "
            "performed.");

    // Writing: from here every failure removes the unfinished movie (the writer does so
    // when it goes away unfinished).
    try {
        writer.start();
    } catch (const PlatformKit::SystemError& error) {
        throw cannotStart(error.error());
    } catch (const RecordingError& error) {
        throw RecordingError::io("Cannot start cursor export: " + error.description());
    }
    const auto glyphs = CursorArtwork::glyphs(document.cursorSize);
    const PixelPicture clickRing = CursorArtwork::clickRing();
    MenuStageCache stages;
    std::int64_t lastTime = -1;
    std::optional<MovieFrame> pending = decodeNext(master, lastTime, width, height, true);
    // A master in the movie's own pixel format and colours is passed through: only the
    // areas the drawing covers are converted, drawn and converted back, and every other
    // pixel is encoded as decoded. Any other master is converted whole.
    const bool passThrough = pending && writer.takesAsItIs(*pending->decoded);
    if (pending && !passThrough) {
        pending->picture = master.pixels(*pending->decoded);
        pending->decoded.reset();
    }
    const auto [alignX, alignY] =
        passThrough ? MovieFrameReader::areaAlignment(*pending->decoded) : std::pair<int, int>(1, 1);
    const PointerburnSchedule schedule(fps, document.durationNanoseconds);
    checkCancellation(stop);

    const double menuScale = std::max(static_cast<double>(height) / 810, 0.25);
    const int frameWidth = static_cast<int>(width);
    const int frameHeight = static_cast<int>(height);
    std::optional<MovieFrame> current;
    std::vector<std::uint8_t> finalSignature;
    std::int64_t t = 0;
    while (true) {
        // The latest master frame presented at or before t, held until a newer one is due.
        while (pending && *pending->pts <= t) {
            if (current && !current->picture.empty())
                master.recycle(std::move(current->picture));
            current = std::move(pending);
            pending = decodeNext(master, lastTime, width, height, passThrough);
        }
        const MovieFrame* shown = current ? &*current : pending ? &*pending : nullptr;
        if (!shown)
            throw RecordingError::io("No decoded frame at the required time.");
        const auto next = schedule.next(t, pending ? pending->pts : std::nullopt);
        if (passThrough) {
            // Drawn over the areas it covers, or whole while a menu shows; the final frame
            // is also drawn whole for its signature.
            const auto areas = drawnAreas(playback, t, glyphs, frameWidth, frameHeight, alignX, alignY);
            std::vector<PicturePatch> patches;
            if (areas)
                composeAreas(master, *shown->decoded, *areas, playback, t, clickRing, stages, menuScale, glyphs,
                             frameWidth, frameHeight, patches);
            if (!areas || !next) {
                PixelPicture frame = writer.picture();
                composeFrame(master.pixels(*shown->decoded), playback, t, clickRing, stages, menuScale, glyphs,
                             frame);
                if (!next)
                    finalSignature = finalFrameSignature(frame);
                if (!areas)
                    patches.push_back({0, 0, std::move(frame)});
            }
            writer.append(shown->decoded, std::move(patches), t);
        } else {
            // Drawn whole into a picture the writer is done with, then handed to its thread
            // to be encoded while the next one is drawn.
            PixelPicture frame = writer.picture();
            composeFrame(shown->picture, playback, t, clickRing, stages, menuScale, glyphs, frame);
            if (!next)
                finalSignature = finalFrameSignature(frame);
            writer.append(std::move(frame), t);
        }
        dropClosedStages(stages, playback, t);
        if (!next)
            break;
        t = *next;
        checkCancellation(stop);
    }
    checkCancellation(stop);
    try {
        writer.finish(document.durationNanoseconds);
    } catch (const PlatformKit::SystemError& error) {
        // Another run gave the name to a movie of its own while this one was written.
        if (error.error() == EEXIST)
            throw refusingToOverwrite(outputName);
        throw;
    }

    VideoValidator::Request request;
    request.url = output;
    request.expectedDuration = document.durationNanoseconds;
    request.pixelWidth = width;
    request.pixelHeight = height;
    request.expectedFinalSignature = std::move(finalSignature);
    request.finalFrameURL = directory / (outputName + ".final-frame.png");
    request.tolerance = validationTolerance;
    request.validationMode = validationMode;
    request.previewPlacement = VideoValidator::PreviewPlacement::exclusive;
    const ValidatedVideo validated = VideoValidator::validate(request, stop);

    std::vector<RecordingWarning> warnings = validated.warnings;
    const std::string reportName = outputName + ".validation.json";
    try {
        DodedaZid::JSONWriter::EncoderOptions options;
        options.sortedKeys = false;
        writeNewFile(directory / reportName, DodedaZid::JSONWriter::encode(validated.json(), options), 0600);
    } catch (const std::exception& error) {
        warnings.push_back(
            {"validation_report_write_failed",
             "Cursor video validated; optional diagnostic report could not be saved: " + descriptionOf(error),
             reportName});
    }
    if (onWarnings)
        onWarnings(warnings);
    // The movie was created with mode 0600 and keeps it.
    return output;
}

std::optional<std::pair<std::int64_t, std::int64_t>> pixelSize(const std::filesystem::path& movie) {
    try {
        const MovieFrameReader reader(movie);
        if (reader.videoTrackCount() == 0)
            return std::nullopt;
        return std::make_pair<std::int64_t, std::int64_t>(reader.width(), reader.height());
    } catch (const RecordingError&) {
        return std::nullopt;
    }
}

} // namespace RecordingKit::CursorMovieRenderer
