// Following the page into new tabs: the tabs open before an input, and the page's request
// for a new tab during it.
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>

namespace RecordingCore {

namespace {

constexpr std::int64_t nanosecondsPerMillisecond = 1'000'000;

// Whether an error ends the take: every error but the task's own cancellation.
bool endsTake(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TaskCancelled&) {
        return false;
    } catch (...) {
        return true;
    }
}

std::string errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return caught.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

Task<void> CDPInputEngine::noteOpenTabs() {
    if (!followsNewTabs() || newTab_)
        co_return;
    std::optional<std::vector<CDPTarget>> listed;
    try {
        auto listing = tabs_->targets();
        listed = co_await std::move(listing);
    } catch (const std::exception&) {
        // The tabs noted before stay; the next search treats unknown ones as new.
        co_return;
    }
    knownTabs_.clear();
    for (const auto& target : *listed)
        knownTabs_.insert(target.id);
}

void CDPInputEngine::noteNewTab(const std::string& to) {
    if (!followsNewTabs()) {
        failure_ = newTabMessage(to);
        return;
    }
    if (hasStagedButton()) {
        failure_ = openedDuringDragMessage(to);
        return;
    }
    if (!newTab_)
        newTab_ = CDPPendingNewTab{boundURL_, to};
}

Task<std::optional<CDPPageChange>> CDPInputEngine::followNewTab() {
    if (!newTab_ || !tabs_ || suspendedForNativeDialog_)
        co_return std::nullopt;
    const CDPPendingNewTab request = *newTab_;
    const std::int64_t started = now_();
    std::exception_ptr failed;
    try {
        if (hasOwnedInput()) {
            failure_ = "The page opened a new tab" + place(request.to) + " while input was still held. " + stopSentence();
            throw RecordingError::interrupted(*failure_);
        }
        auto finding = findNewTab(request, started);
        const CDPTarget target = co_await std::move(finding);
        auto moving = move(target, request.from, request.to, CDPTabChange::opened, started);
        co_return co_await std::move(moving);
    } catch (...) {
        failed = std::current_exception();
    }
    if (!failure_ && endsTake(failed))
        failure_ = "The page opened a new tab" + place(request.to) +
                   " and the take could not follow it: " + errorText(failed) + " " + stopSentence();
    std::rethrow_exception(failed);
}

Task<CDPTarget> CDPInputEngine::findNewTab(CDPPendingNewTab request, std::int64_t started) {
    const std::int64_t deadline =
        started + std::min<std::int64_t>(pageLoadTimeoutMilliseconds_, 5000) * nanosecondsPerMillisecond;
    for (;;) {
        requireFollowConnection();
        auto listing = tabs_->targets();
        const std::vector<CDPTarget> listed = co_await std::move(listing);
        std::vector<CDPTarget> fresh;
        for (const auto& target : listed) {
            const bool onTrail = std::any_of(tabTrail_.begin(), tabTrail_.end(),
                                             [&](const CDPTabPlace& entry) { return entry.targetID == target.id; });
            if (target.id != targetID_ && !knownTabs_.count(target.id) && !onTrail)
                fresh.push_back(target);
        }
        if (fresh.size() > 1 && !request.to.empty()) {
            std::vector<CDPTarget> named;
            for (const auto& target : fresh)
                if (target.url == request.to)
                    named.push_back(target);
            if (named.size() == 1)
                fresh = named;
        }
        if (fresh.size() == 1)
            co_return fresh.front();
        if (fresh.size() > 1) {
            std::string ids;
            for (std::size_t i = 0; i < fresh.size(); ++i)
                ids += (i ? "; " : "") + fresh[i].id;
            failure_ = "The page opened a new tab" + place(request.to) + ", and the browser now has " +
                       std::to_string(fresh.size()) + " new pages (" + ids +
                       "): the take cannot tell which one its window shows. " + stopSentence();
            throw RecordingError::interrupted(*failure_);
        }
        if (now_() >= deadline) {
            failure_ = "The page asked for a new tab" + place(request.to) +
                       ", and the browser listed no new page within 5 s. " + stopSentence();
            throw RecordingError::interrupted(*failure_);
        }
        auto sleeping = sleep_(50);
        co_await std::move(sleeping);
    }
}

Task<CDPPageChange> CDPInputEngine::leaveTab(bool close) {
    if (!canLeaveTab())
        throw RecordingError::invalid("leave_tab goes back from a tab the take followed its page into, in a take "
                                      "started with cdp.follow_new_tabs. This take is on its first tab. No input sent.");
    const CDPTabPlace origin = tabTrail_.back();
    if (hasOwnedInput())
        throw RecordingError::invalid("Resolve held input before leaving the tab. No input sent.");
    auto ready = requireReady(false);
    co_await std::move(ready);
    const std::int64_t started = now_();
    auto listing = tabs_->targets();
    const std::vector<CDPTarget> listed = co_await std::move(listing);
    const auto back = std::find_if(listed.begin(), listed.end(),
                                   [&](const CDPTarget& target) { return target.id == origin.targetID; });
    if (back == listed.end())
        throw RecordingError::invalid("The tab the take came from (" + shownAddress(origin.address) +
                                      ") is no longer open, so there is no tab to go back to. No input sent; the take "
                                      "stays on this tab.");
    const CDPTarget target = *back;
    auto again = requireReady(false);
    co_await std::move(again);
    if (beforeMutation_)
        beforeMutation_();
    const std::string leaving = boundURL_;
    const std::string leavingTarget = targetID_;
    ++emittedEventCount_;
    emit("input.handoff-attempted");
    std::exception_ptr failed;
    try {
        if (close) {
            try {
                auto closing = transport_->command("Page.close", {});
                co_await std::move(closing);
            } catch (const TaskCancelled&) {
                throw;
            } catch (const std::exception&) {
                // The tab may close before it answers; waiting below tells.
            }
            auto waiting = waitUntilClosed(leavingTarget, leaving, started);
            co_await std::move(waiting);
            emit("cdp.tab-closed", std::nullopt, shownAddress(leaving));
        } else {
            emit("cdp.tab-left", std::nullopt, shownAddress(leaving));
        }
        auto moving = move(target, leaving, std::nullopt, close ? CDPTabChange::closed : CDPTabChange::left, started);
        co_return co_await std::move(moving);
    } catch (...) {
        failed = std::current_exception();
    }
    if (!failure_ && endsTake(failed))
        failure_ = "The take could not go back to the tab it came from (" + shownAddress(origin.address) +
                   "): " + errorText(failed) + " " + stopSentence();
    std::rethrow_exception(failed);
}

Task<void> CDPInputEngine::waitUntilClosed(std::string targetID, std::string address, std::int64_t started) {
    const std::int64_t deadline = started + 5000 * nanosecondsPerMillisecond;
    for (;;) {
        co_await checkCancellation();
        auto listing = tabs_->targets();
        const std::vector<CDPTarget> listed = co_await std::move(listing);
        if (std::none_of(listed.begin(), listed.end(), [&](const CDPTarget& target) { return target.id == targetID; }))
            co_return;
        if (now_() >= deadline) {
            failure_ = "The tab (" + shownAddress(address) +
                       ") was asked to close and is still open after 5 s: the page may be asking whether to leave "
                       "it. " + stopSentence();
            throw RecordingError::interrupted(*failure_);
        }
        auto sleeping = sleep_(50);
        co_await std::move(sleeping);
    }
}

Task<std::optional<CDPPageChange>> CDPInputEngine::returnFromClosedTab() {
    if (!canLeaveTab() || suspendedForNativeDialog_)
        co_return std::nullopt;
    const CDPTabPlace origin = tabTrail_.back();
    checkEvents();
    if (failure_)
        co_return std::nullopt;
    if (!tabGone_ && transport_->isConnected())
        co_return std::nullopt;
    const std::int64_t started = now_();
    const std::string closedAddress = boundURL_;
    std::exception_ptr failed;
    try {
        std::vector<CDPTarget> listed;
        const auto stillListed = [&] {
            return std::any_of(listed.begin(), listed.end(),
                               [&](const CDPTarget& target) { return target.id == targetID_; });
        };
        auto listing = tabs_->targets();
        listed = co_await std::move(listing);
        for (int wait = 0; stillListed() && wait < 10; ++wait) {
            auto sleeping = sleep_(100);
            co_await std::move(sleeping);
            auto relisting = tabs_->targets();
            listed = co_await std::move(relisting);
        }
        if (stillListed()) {
            failure_ = "CDP target detached or crashed. Start a new bound session.";
            throw RecordingError::interrupted(*failure_);
        }
        const auto back = std::find_if(listed.begin(), listed.end(),
                                       [&](const CDPTarget& target) { return target.id == origin.targetID; });
        if (back == listed.end()) {
            failure_ = "The tab the take was on closed, and the tab it came from (" + shownAddress(origin.address) +
                       ") is no longer open either. " + stopSentence();
            throw RecordingError::interrupted(*failure_);
        }
        emit("cdp.tab-closed", std::nullopt, shownAddress(closedAddress));
        auto moving = move(*back, closedAddress, std::nullopt, CDPTabChange::closed, started);
        CDPPageChange change = co_await std::move(moving);
        const std::string closedItself = "The page closed its own tab.";
        change.note = change.note ? closedItself + " " + *change.note : closedItself;
        if (followedPageChange_)
            followedPageChange_->note = change.note;
        co_return change;
    } catch (...) {
        failed = std::current_exception();
    }
    if (!failure_ && endsTake(failed))
        failure_ = "The tab the take was on closed, and the take could not go back to the tab it came from (" +
                   shownAddress(origin.address) + "): " + errorText(failed) + " " + stopSentence();
    std::rethrow_exception(failed);
}

std::string CDPInputEngine::openedDuringDragMessage(const std::string& to) {
    return "The page opened a new tab or window" + place(to) +
           " while a drag was held. Input stops for this take, so the held drag cannot reach another page; the "
           "footage so far is kept. Stop the take (it can be imported), then prepare and start a new take.";
}

} // namespace RecordingCore
