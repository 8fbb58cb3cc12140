/*
 * Runs scheduled blocks against two virtual clocks, elapsed seconds and the wall clock. The
 * scheduling calls store entries in one map under rising ids; advance() steps both clocks from
 * deadline to deadline, and runUntilIdle() then calls runOneDue() until nothing is due. The map
 * sits in a State that timer handles refer to weakly, so a handle may outlive the scheduler.
 */
#include "VirtualScheduler.h"

#include <limits>
#include <optional>
#include <vector>

namespace qm {

struct VirtualScheduler::Entry {
    std::function<void()> block;
    double interval = 0; // > 0 for repeating timers (elapsed time)
    bool wall = false;
    // The wall flag decides which clock this is compared with.
    double due = 0; // elapsed seconds, or wall seconds since 1970
    std::uint64_t id = 0;
    bool valid = true;
};

struct VirtualScheduler::State {
    std::map<std::uint64_t, std::shared_ptr<Entry>> entries;
};

VirtualScheduler::VirtualScheduler(Date start) : wall_(start), state_(std::make_shared<State>()) {}
VirtualScheduler::~VirtualScheduler() = default;

class VirtualTimer final : public Timer {
public:
    VirtualTimer(std::weak_ptr<VirtualScheduler::State> state,
                 std::shared_ptr<VirtualScheduler::Entry> entry)
        : state_(std::move(state)), entry_(std::move(entry)) {}
    // Dropping the handle cancels the timer, so the caller must keep it for as long as the block
    // should run.
    ~VirtualTimer() override { invalidate(); }
    void invalidate() override {
        entry_->valid = false;
        // After a one-shot timer has fired its id is no longer in the map, and the erase does
        // nothing.
        if (auto s = state_.lock())
            s->entries.erase(entry_->id);
    }
    bool isValid() const override { return entry_->valid; }

private:
    std::weak_ptr<VirtualScheduler::State> state_;
    std::shared_ptr<VirtualScheduler::Entry> entry_;
};

std::uint64_t VirtualScheduler::add(bool wall, double due, std::shared_ptr<Entry> entry) {
    entry->wall = wall;
    entry->due = due;
    entry->id = nextId_++;
    state_->entries.emplace(entry->id, entry);
    return entry->id;
}

void VirtualScheduler::async(std::function<void()> block) {
    auto e = std::make_shared<Entry>();
    e->block = std::move(block);
    add(false, elapsed_, e);
}

void VirtualScheduler::asyncAfter(double seconds, std::function<void()> block) {
    auto e = std::make_shared<Entry>();
    e->block = std::move(block);
    // A negative delay counts as zero.
    add(false, elapsed_ + std::max(0.0, seconds), e);
}

std::unique_ptr<Timer> VirtualScheduler::repeatingTimer(double interval, double,
                                                        std::function<void()> block) {
    auto e = std::make_shared<Entry>();
    e->block = std::move(block);
    e->interval = interval;
    // The first run comes one interval from now, not at once.
    add(false, elapsed_ + interval, e);
    return std::make_unique<VirtualTimer>(state_, e);
}

std::unique_ptr<Timer> VirtualScheduler::wallClockTimer(Date fireDate,
                                                        std::function<void()> block) {
    auto e = std::make_shared<Entry>();
    e->block = std::move(block);
    add(true, fireDate.timeIntervalSince1970(), e);
    return std::make_unique<VirtualTimer>(state_, e);
}

bool VirtualScheduler::runOneDue() {
    // Earliest due first; ties in the order scheduled.
    std::shared_ptr<Entry> best;
    for (const auto& [id, e] : state_->entries) {
        const bool due = e->wall ? e->due <= wall_.timeIntervalSince1970() : e->due <= elapsed_;
        if (!due)
            continue;
        if (!best || id < best->id)
            best = e;
    }
    if (!best)
        return false;
    if (best->interval > 0) {
        // Re-queue behind everything already waiting, at its next period.
        state_->entries.erase(best->id);
        // Counted from the due time, not from the run, so periods do not drift: an interval of 10
        // started at 0 runs at 10 and 20 during advance(25) and is next due at 30.
        best->due += best->interval;
        best->id = nextId_++;
        state_->entries.emplace(best->id, best);
    } else {
        // Removed before the block runs, so the block sees its own timer as spent.
        state_->entries.erase(best->id);
        best->valid = false;
    }
    auto block = best->block; // the block may destroy its own timer handle
    block();
    return true;
}

int VirtualScheduler::runUntilIdle() {
    int ran = 0;
    // A block that keeps scheduling another for now would keep this loop going.
    while (runOneDue())
        ++ran;
    return ran;
}

std::optional<double> VirtualScheduler::nextElapsedDeadline() const {
    std::optional<double> next;
    for (const auto& [id, e] : state_->entries) {
        // Puts wall deadlines on the elapsed scale: at elapsed 100 and wall 1000, a timer for wall
        // 1030 is due at 130. An overdue one comes out below the current elapsed time.
        const double at = e->wall ? elapsed_ + (e->due - wall_.timeIntervalSince1970()) : e->due;
        if (!next || at < *next)
            next = at;
    }
    return next;
}

void VirtualScheduler::advance(double seconds) {
    const double target = elapsed_ + seconds;
    const Date wallTarget = wall_.addingTimeInterval(seconds);
    runUntilIdle();
    while (true) {
        const auto next = nextElapsedDeadline();
        if (!next || *next > target)
            break;
        const double step = std::max(0.0, *next - elapsed_);
        elapsed_ += step;
        // Near 1.7e9 seconds neighbouring doubles lie about 2.4e-7 apart, so the sum can fall just
        // short of a deadline and leave its timer not yet due.
        wall_ = wall_.addingTimeInterval(step);
        // Land exactly on a wall-clock deadline despite rounding.
        for (const auto& [id, e] : state_->entries)
            if (e->wall && e->due > wall_.timeIntervalSince1970() &&
                e->due - wall_.timeIntervalSince1970() < 1e-6)
                wall_ = Date(e->due);
        // No block ran and no time passed, so another round would change nothing.
        if (runUntilIdle() == 0 && step == 0)
            break;
    }
    // Covers the stretch after the last deadline and replaces the summed steps with the exact
    // target.
    elapsed_ = target;
    wall_ = std::max(wall_, wallTarget);
    runUntilIdle();
}

void VirtualScheduler::setWallClock(Date date) {
    wall_ = date;
    // Timers on elapsed time do not come closer by this jump; moving the clock back puts wall
    // timers further off.
    runUntilIdle();
}

std::size_t VirtualScheduler::pendingCount() const {
    // A repeating timer counts until it is invalidated or its handle is destroyed.
    return state_->entries.size();
}

} // namespace qm
