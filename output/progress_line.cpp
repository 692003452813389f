/*
 * Estimates the time left from the average rate since construction and draws it on standard error.
 * Calls to update() are throttled through next_, which moves on even when nothing is drawn. Once
 * shown_ is set, redraws go on until finish() erases the line.
 */
#include "output/progress_line.h"

#include "output/exit_signals.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr auto FirstLook = std::chrono::milliseconds(500);
constexpr auto Redraw = std::chrono::milliseconds(250);
constexpr double ShowAbove = 1.0; // seconds the whole run is expected to take

void put(const char* text, std::size_t size) {
    if (::write(STDERR_FILENO, text, size) < 0) {
        // A progress line is worth no error of its own.
    }
}

} // namespace

ProgressLine::ProgressLine(std::uint64_t total, bool enabled)
    : total_(total), enabled_(enabled), start_(Clock::now()), next_(start_ + FirstLook) {}

bool ProgressLine::wanted(int outputFd) {
    if (isatty(STDERR_FILENO) != 1)
        return false;
    // Persons going to the same terminal would be torn by the line.
    struct stat error {};
    struct stat output {};
    if (isatty(outputFd) == 1 && fstat(STDERR_FILENO, &error) == 0 && fstat(outputFd, &output) == 0)
        return error.st_rdev != output.st_rdev;
    return true;
}

void ProgressLine::update(std::uint64_t done) {
    // Zero done would make the rate a zero divisor, and done above total_ would wrap the unsigned
    // subtraction.
    if (!enabled_ || done == 0 || done >= total_)
        return;
    const auto now = Clock::now();
    if (now < next_)
        return;
    next_ = now + Redraw;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double rate = static_cast<double>(done) / elapsed;
    const double left = static_cast<double>(total_ - done) / rate;
    // With 600 of 1000 done at 0.5 s, the rate is 1200 and 0.33 s are left: 0.83 in all, so
    // nothing shows.
    if (!shown_ && elapsed + left <= ShowAbove)
        return;
    // Rounded to the nearest second: 3725.6 becomes 3726, printed as 1:02:06.
    const auto seconds = static_cast<unsigned long long>(left + 0.5);
    char line[160];
    const int size = std::snprintf(
        line, sizeof line, "\r%llu of %llu persons, %.0f a second, %llu:%02llu:%02llu left\033[K",
        static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_), rate,
        seconds / 3600, seconds / 60 % 60, seconds % 60);
    if (size <= 0)
        return;
    shown_ = true;
    // Set before drawing, and unset in finish() only after erasing, so a signal in between still
    // clears the line.
    exit_signals::setProgressShown(true);
    put(line, static_cast<std::size_t>(size) < sizeof line ? static_cast<std::size_t>(size)
                                                           : sizeof line - 1);
}

void ProgressLine::finish() {
    if (!shown_)
        return;
    put("\r\033[K", 4);
    shown_ = false;
    exit_signals::setProgressShown(false);
}
