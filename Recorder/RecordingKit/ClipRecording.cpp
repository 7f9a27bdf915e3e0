#include "Recorder/RecordingKit/ClipRecording.h"

#include "PlatformKit/Sound/AppSoundTap.h"
#include "PlatformKit/X11/AreaCapture.h"
#include "PlatformKit/X11/RunningApplications.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/ErrorText.h"
#include "Recorder/RecordingKit/BramelCapture.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/MovieFrames.h"
#include "Recorder/RecordingKit/VideoEncoding.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unistd.h>

namespace RecordingKit {

using namespace RecordingCore;
using PlatformKit::PixelPicture;
using PlatformKit::SystemDisplay;
using PlatformKit::SystemWindow;

namespace {

// This process, its parent and the program's running applications.
std::set<std::int32_t> ownProcesses(const std::vector<SystemWindow>& windows) {
    const auto own = BramelCapture::ownProcesses(PlatformKit::runningApplications(windows));
    return {own.begin(), own.end()};
}

PlatformKit::ScreenRect intersection(const PlatformKit::ScreenRect& a, const PlatformKit::ScreenRect& b) {
    const double left = std::max(a.x, b.x);
    const double top = std::max(a.y, b.y);
    const double right = std::min(a.x + a.width, b.x + b.width);
    const double bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top)
        return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

// The plan's area in root coordinates.
PlatformKit::ScreenRect rootArea(const ClipCapturePlan& plan) {
    return {plan.display.frame.x + plan.sourceRect.x, plan.display.frame.y + plan.sourceRect.y, plan.sourceRect.width,
            plan.sourceRect.height};
}

} // namespace

std::string ClipTarget::name() const {
    if (kind == Kind::window && application && !application->empty()) {
        if (title.empty() || title == *application)
            return *application;
        return *application + " \u2014 " + title;
    }
    return title;
}

ClipTarget ClipTarget::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    ClipTarget target;
    target.kind = reader.requiredWord<Kind>("kind", [](std::string_view word) -> std::optional<Kind> {
        if (word == "window")
            return Kind::window;
        if (word == "screen")
            return Kind::screen;
        return std::nullopt;
    });
    target.windowID = reader.optionalUInt32("windowID");
    target.displayID = reader.optionalUInt32("displayID");
    target.processID = reader.optionalInt32("processID");
    target.application = reader.optionalString("application");
    target.bundleIdentifier = reader.optionalString("bundleIdentifier");
    target.title = reader.requiredString("title");
    target.width = reader.requiredNumber("width");
    target.height = reader.requiredNumber("height");
    return target;
}

JSONValue ClipTarget::json() const {
    RecordWriter writer;
    writer.set("kind", std::string(kind == Kind::window ? "window" : "screen"));
    if (windowID)
        writer.set("windowID", jsonInteger(static_cast<std::int64_t>(*windowID)));
    if (displayID)
        writer.set("displayID", jsonInteger(static_cast<std::int64_t>(*displayID)));
    if (processID)
        writer.set("processID", jsonInteger(static_cast<std::int64_t>(*processID)));
    writer.setIfPresent("application", application);
    writer.setIfPresent("bundleIdentifier", bundleIdentifier);
    writer.set("title", title).set("width", JSONValue(width)).set("height", JSONValue(height));
    return writer;
}

std::size_t ClipTargetHash::operator()(const ClipTarget& target) const {
    std::size_t seed = std::hash<int>()(static_cast<int>(target.kind));
    auto mix = [&](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    mix(target.windowID ? std::hash<std::uint32_t>()(*target.windowID) + 1 : 0);
    mix(target.displayID ? std::hash<std::uint32_t>()(*target.displayID) + 1 : 0);
    mix(target.processID ? std::hash<std::int32_t>()(*target.processID) + 1 : 0);
    mix(target.application ? std::hash<std::string>()(*target.application) + 1 : 0);
    mix(target.bundleIdentifier ? std::hash<std::string>()(*target.bundleIdentifier) + 1 : 0);
    mix(std::hash<std::string>()(target.title));
    mix(std::hash<double>()(target.width));
    mix(std::hash<double>()(target.height));
    return seed;
}

ClipCapturePlan ClipCapturePlan::make(const ClipTarget& target, const std::vector<SystemWindow>& windows,
                                      const std::vector<SystemDisplay>& displays,
                                      const std::set<std::int32_t>& own) {
    ClipCapturePlan plan;
    if (target.kind == ClipTarget::Kind::screen) {
        const auto display = std::find_if(displays.begin(), displays.end(), [&](const SystemDisplay& candidate) {
            return target.displayID && candidate.id == *target.displayID;
        });
        if (display == displays.end())
            throw RecordingError::invalid("That screen is no longer connected. Choose it again.");
        // Every window but the program's own.
        plan.filter = [own](const SystemWindow& window) { return !window.processID || !own.count(*window.processID); };
        plan.sourceRect = {0, 0, display->frame.width, display->frame.height};
        plan.origin = {display->frame.x, display->frame.y};
        plan.display = *display;
        return plan;
    }
    const auto window = std::find_if(windows.begin(), windows.end(), [&](const SystemWindow& candidate) {
        return target.windowID && candidate.number == *target.windowID;
    });
    if (window == windows.end() || !window->processID)
        throw RecordingError::invalid("That window is no longer open. Choose it again.");
    if (displays.empty())
        throw RecordingError::invalid("No screen shows that window.");
    const PlatformKit::ScreenRect& frame = window->frame;
    auto display = std::find_if(displays.begin(), displays.end(), [&](const SystemDisplay& candidate) {
        return candidate.frame.contains(frame.midX(), frame.midY());
    });
    if (display == displays.end())
        display = displays.begin();
    // The application's windows (its menus and dialogs among them), no other's.
    const std::int32_t application = *window->processID;
    plan.filter = [application](const SystemWindow& candidate) { return candidate.processID == application; };
    const PlatformKit::ScreenRect shown = intersection(frame, display->frame);
    plan.sourceRect = {shown.x - display->frame.x, shown.y - display->frame.y, shown.width, shown.height};
    plan.origin = {frame.x, frame.y};
    plan.display = *display;
    return plan;
}

namespace ClipTargets {

std::vector<ClipTarget> windows() {
    PlatformKit::X11WindowSystem system;
    const auto running = PlatformKit::runningApplications(system.windows());
    std::vector<ClipTarget> targets;
    for (const RecordingWindowChoice& choice : CaptureTarget::windows(CaptureDesktop{&system, nullptr}, std::nullopt)) {
        ClipTarget target;
        target.kind = ClipTarget::Kind::window;
        target.windowID = choice.windowID;
        target.processID = choice.pid;
        target.application = choice.application;
        const auto application = std::find_if(running.begin(), running.end(),
                                              [&](const auto& candidate) { return candidate.processID == choice.pid; });
        if (application != running.end() && !application->bundleID.empty())
            target.bundleIdentifier = application->bundleID;
        target.title = choice.title;
        target.width = choice.widthPoints;
        target.height = choice.heightPoints;
        targets.push_back(std::move(target));
    }
    return targets;
}

std::vector<ClipTarget> screens() {
    std::vector<SystemDisplay> displays;
    try {
        displays = PlatformKit::X11WindowSystem().displays();
    } catch (const std::exception&) {
        return {};
    }
    std::stable_sort(displays.begin(), displays.end(),
                     [](const SystemDisplay& a, const SystemDisplay& b) { return a.primary && !b.primary; });
    std::vector<ClipTarget> targets;
    for (const SystemDisplay& display : displays) {
        ClipTarget target;
        target.kind = ClipTarget::Kind::screen;
        target.displayID = display.id;
        target.title = display.name.empty() ? "Display" : display.name;
        target.width = display.frame.width;
        target.height = display.frame.height;
        targets.push_back(std::move(target));
    }
    return targets;
}

std::string screenName(std::uint32_t displayID) {
    try {
        for (const SystemDisplay& display : PlatformKit::X11WindowSystem().displays())
            if (display.id == displayID && !display.name.empty())
                return display.name;
    } catch (const std::exception&) {
    }
    return "Display";
}

std::optional<PixelPicture> picture(const ClipTarget& target, std::int64_t maxEdge) {
    try {
        PlatformKit::X11WindowSystem system;
        const auto list = system.windows();
        const ClipCapturePlan plan = ClipCapturePlan::make(target, list, system.displays(), ownProcesses(list));
        const double w = plan.sourceRect.width;
        const double h = plan.sourceRect.height;
        if (w < 1 || h < 1)
            return std::nullopt;
        const double scale = std::min(static_cast<double>(maxEdge) / std::max(w, h), 1.0);
        const int width = std::max(1, static_cast<int>(std::lround(w * scale)));
        const int height = std::max(1, static_cast<int>(std::lround(h * scale)));
        const auto full = PlatformKit::AreaCapture::picture(rootArea(plan), static_cast<int>(w), static_cast<int>(h),
                                                            plan.filter);
        if (!full)
            return std::nullopt;
        PixelPicture scaled(width, height);
        cairo_surface_t* target = cairo_image_surface_create_for_data(scaled.bytes.data(), CAIRO_FORMAT_ARGB32, width,
                                                                      height, static_cast<int>(scaled.stride));
        cairo_surface_t* source = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(full->bytes.data()),
                                                                      CAIRO_FORMAT_ARGB32, full->width, full->height,
                                                                      static_cast<int>(full->stride));
        cairo_t* cairo = cairo_create(target);
        cairo_scale(cairo, static_cast<double>(width) / full->width, static_cast<double>(height) / full->height);
        cairo_set_source_surface(cairo, source, 0, 0);
        cairo_paint(cairo);
        cairo_destroy(cairo);
        cairo_surface_destroy(source);
        cairo_surface_flush(target);
        cairo_surface_destroy(target);
        return scaled;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace ClipTargets

std::int64_t ClipRecording::evenPixels(double points, double pixelsPerPoint) {
    const double value = std::round(points * pixelsPerPoint);
    if (!std::isfinite(value) || value < 3)
        return 2;
    const auto n = static_cast<std::int64_t>(std::min(value, 1e9));
    return n & ~std::int64_t{1};
}

float ClipRecording::level(const std::vector<float>& samples) {
    float peak = 0;
    for (float sample : samples)
        if (std::isfinite(sample))
            peak = std::max(peak, std::fabs(sample));
    if (peak <= 0)
        return 0;
    return std::clamp((20 * std::log10(peak) + 50) / 50, 0.0f, 1.0f);
}

std::unique_ptr<ClipRecording> ClipRecording::start(const ClipTarget& target, const std::filesystem::path& movie,
                                                    const std::optional<std::string>& microphone, bool logInput,
                                                    std::int64_t framesPerSecond,
                                                    const std::filesystem::path& lockDirectory) {
    std::optional<DesktopRecordingLock> takeLock;
    try {
        takeLock.emplace(DesktopRecordingLock::acquire(lockDirectory, DesktopRecordingLock::takeLockName));
    } catch (const RecordingError& error) {
        if (error.kind() == RecordingError::Kind::busy)
            throw RecordingError::invalid("Your agent is recording a take right now. Record your clip when it stops.");
        throw;
    }
    PlatformKit::X11WindowSystem system;
    const auto list = system.windows();
    const ClipCapturePlan plan = ClipCapturePlan::make(target, list, system.displays(), ownProcesses(list));

    std::unique_ptr<ClipRecording> recording(new ClipRecording());
    ClipRecording& r = *recording;
    r.target_ = target;
    r.movie_ = movie;
    r.microphone_ = microphone;
    r.plan_ = plan;
    r.framesPerSecond_ = std::max<std::int64_t>(framesPerSecond, 1);
    r.pixelWidth_ = evenPixels(plan.sourceRect.width, plan.pixelsPerPoint);
    r.pixelHeight_ = evenPixels(plan.sourceRect.height, plan.pixelsPerPoint);
    if (logInput)
        r.log_ = std::make_unique<ClipInputLog>(plan.origin, plan.pixelsPerPoint, static_cast<double>(r.pixelWidth_),
                                                static_cast<double>(r.pixelHeight_));
    r.takeLock_ = std::move(takeLock);

    try {
        r.writer_ = std::make_unique<MovieFrameWriter>(movie);
        if (!r.writer_->addVideoInput(
                VideoEncoding::settings(RecordingCodec::h264, r.pixelWidth_, r.pixelHeight_, r.framesPerSecond_)))
            throw RecordingError::io("The video encoder refused the clip's size.");
        if (microphone && !r.writer_->addAudioInput(static_cast<int>(PlatformKit::AppSoundTap::sampleRate)))
            throw RecordingError::io("The sound encoder is not available.");
        r.writer_->start();
        if (microphone) {
            ClipRecording* self = &r;
            r.microphoneTap_ = std::make_unique<PlatformKit::AppSoundTap>(
                *microphone, [self](PlatformKit::SoundFragment fragment) { self->sound(std::move(fragment)); },
                [self](const std::string& why) {
                    const std::lock_guard guard(self->lock_);
                    if (!self->failure_)
                        self->failure_ = "The recording stopped: " + why;
                });
        }
        if (r.log_)
            r.log_->start(ClipInputLog::wallClockNow());
        {
            const std::lock_guard guard(r.lock_);
            r.started_ = ClipInputLog::wallClockNow();
        }
        ClipRecording* self = &r;
        r.capture_ = std::make_unique<PlatformKit::AreaCapture>(
            rootArea(plan), static_cast<int>(r.pixelWidth_), static_cast<int>(r.pixelHeight_),
            static_cast<int>(std::min<std::int64_t>(r.framesPerSecond_, 120)), plan.filter,
            [self](PixelPicture picture, std::int64_t time) { self->frame(std::move(picture), time); });
    } catch (...) {
        const std::string reason = descriptionOf(std::current_exception());
        r.capture_.reset();
        r.microphoneTap_.reset();
        if (r.writer_)
            r.writer_->cancel();
        r.takeLock_.reset();
        if (r.log_)
            r.log_->discard();
        // The writer gives the movie its name only once finished: nothing is left behind.
        throw RecordingError::invalid("The recording could not start: " + reason);
    }
    if (target.kind == ClipTarget::Kind::window && target.windowID) {
        r.following_ = true;
        r.follower_ = std::thread([self = &r] { self->follow(); });
    }
    return recording;
}

ClipRecording::~ClipRecording() {
    following_ = false;
    if (follower_.joinable())
        follower_.join();
    if (capture_)
        capture_->stop();
    if (microphoneTap_)
        microphoneTap_->stop();
    if (log_)
        log_->discard();
}

void ClipRecording::frame(PixelPicture picture, std::int64_t time) {
    std::int64_t pts = 0;
    {
        const std::lock_guard guard(lock_);
        if (!firstFrame_) {
            // The movie's first moment is the clip's time zero.
            firstFrame_ = time;
            started_ = ClipInputLog::wallClockNow();
            if (log_)
                log_->start(*started_);
        }
        pts = time - *firstFrame_;
        if (pts <= lastFrame_ || failure_)
            return;
        lastFrame_ = pts;
    }
    try {
        writer_->append(std::move(picture), pts);
    } catch (...) {
        const std::lock_guard guard(lock_);
        if (!failure_)
            failure_ = "The recording stopped: " + descriptionOf(std::current_exception());
    }
}

void ClipRecording::sound(PlatformKit::SoundFragment fragment) {
    const float peak = level(fragment.samples);
    std::optional<std::int64_t> first;
    {
        const std::lock_guard guard(lock_);
        meter_ = std::max(meter_, peak);
        first = firstFrame_;
        if (failure_)
            return;
    }
    // The sound starts with the movie's first picture.
    if (!first)
        return;
    try {
        writer_->appendAudio(fragment.samples.data(), fragment.samples.size(), fragment.hostTime - *first);
    } catch (...) {
        const std::lock_guard guard(lock_);
        if (!failure_)
            failure_ = "The recording stopped: " + descriptionOf(std::current_exception());
    }
}

void ClipRecording::follow() {
    PlatformKit::X11WindowSystem system;
    RecordingCore::CursorPoint last = plan_.origin;
    while (following_) {
        for (int step = 0; step < 25 && following_; ++step)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!following_)
            return;
        std::optional<PlatformKit::ScreenRect> frame;
        try {
            for (const SystemWindow& window : system.windows())
                if (window.number == *target_.windowID)
                    frame = window.frame;
        } catch (const std::exception&) {
            continue;
        }
        // A change of size alone is not followed.
        if (!frame || (frame->x == last.x && frame->y == last.y))
            continue;
        last = {frame->x, frame->y};
        const PlatformKit::ScreenRect shown = intersection(*frame, plan_.display.frame);
        if (shown.width <= 0 || shown.height <= 0)
            continue;
        capture_->setArea(shown);
        if (log_)
            log_->setOrigin({frame->x, frame->y});
    }
}

double ClipRecording::seconds() const {
    const std::lock_guard guard(lock_);
    if (!started_)
        return 0;
    return ClipInputLog::wallClockNow() - *started_;
}

float ClipRecording::level() {
    const std::lock_guard guard(lock_);
    const float current = meter_;
    meter_ *= 0.8f;
    return current;
}

std::optional<std::string> ClipRecording::problem() const {
    const std::lock_guard guard(lock_);
    return failure_;
}

ClipRecording::Result ClipRecording::stop() {
    following_ = false;
    if (follower_.joinable())
        follower_.join();
    std::vector<ClipInputLog::Event> events = log_ ? log_->finish() : std::vector<ClipInputLog::Event>{};
    capture_->stop();
    if (microphoneTap_)
        microphoneTap_->stop();
    std::int64_t end = 0;
    {
        const std::lock_guard guard(lock_);
        end = lastFrame_ + 1'000'000'000 / framesPerSecond_;
    }
    writer_->finish(std::max<std::int64_t>(end, 1));
    takeLock_.reset();
    Result result;
    result.movie = movie_;
    result.seconds = static_cast<double>(end) / 1e9;
    try {
        if (const auto duration = MovieFrameReader(movie_).duration())
            result.seconds = static_cast<double>(*duration) / 1e9;
    } catch (const std::exception&) {
    }
    result.pixelWidth = pixelWidth_;
    result.pixelHeight = pixelHeight_;
    result.pixelsPerPoint = plan_.pixelsPerPoint;
    for (auto& event : events)
        if (event.seconds <= result.seconds + 0.5)
            result.events.push_back(std::move(event));
    result.hasMicrophone = hasMicrophone();
    return result;
}

void ClipRecording::discard() {
    following_ = false;
    if (follower_.joinable())
        follower_.join();
    if (log_)
        log_->discard();
    if (capture_)
        capture_->stop();
    if (microphoneTap_)
        microphoneTap_->stop();
    if (writer_)
        writer_->cancel();
    // The unfinished movie was the writer's hidden file, now removed; a file that was
    // already at the movie's name is not the clip's and stays.
    takeLock_.reset();
}

} // namespace RecordingKit
