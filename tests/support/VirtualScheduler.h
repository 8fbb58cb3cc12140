#pragma once

#include "platform/core/Scheduler.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace qm {

// Deterministic scheduler in virtual time. Elapsed time and the wall clock move
// together through advance(); setWallClock() jumps the wall clock alone, as when
// the user sets the clock. Nothing runs until the test drives it.
class VirtualScheduler final : public Scheduler {
public:
    explicit VirtualScheduler(Date start);
    ~VirtualScheduler() override;

    Date now() const override { return wall_; }
    void async(std::function<void()> block) override;
    void asyncAfter(double seconds, std::function<void()> block) override;
    using Scheduler::asyncAfter;
    std::unique_ptr<Timer> repeatingTimer(double interval, double tolerance,
                                          std::function<void()> block) override;
    std::unique_ptr<Timer> wallClockTimer(Date fireDate, std::function<void()> block) override;

    // Runs every block that is due at the current time, including blocks they
    // schedule for now, in order. Returns how many ran.
    int runUntilIdle();
    // Moves both clocks forward, running each block at its due time.
    void advance(double seconds);
    // Sets the wall clock without elapsed time passing; due wall-clock timers fire.
    void setWallClock(Date date);

    double elapsed() const { return elapsed_; }
    std::size_t pendingCount() const;

private:
    struct Entry;
    struct State;
    friend class VirtualTimer;
    using Key = std::pair<double, std::uint64_t>;

    std::uint64_t add(bool wall, double due, std::shared_ptr<Entry> entry);
    void remove(std::uint64_t id);
    bool runOneDue();
    std::optional<double> nextElapsedDeadline() const;

    Date wall_;
    double elapsed_ = 0;
    std::uint64_t nextId_ = 0;
    std::shared_ptr<State> state_;
};

} // namespace qm
