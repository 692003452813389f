#pragma once

#include <chrono>
#include <cstdint>

// One line on standard error, redrawn in place: persons written, the rate, the time left. It
// appears only when enabled (standard error is a terminal that does not also take the persons)
// and the run, judged from its first half second, takes more than about a second; finish()
// clears it.
class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    ProgressLine(std::uint64_t total, bool enabled);
    ~ProgressLine() { finish(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(std::uint64_t done);
    void finish();

    static bool wanted(int outputFd);

private:
    std::uint64_t total_;
    bool enabled_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point next_;
};
