#pragma once

#include "ui/message_box.h"

#include <QList>
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>

class frmMain;

// The program's window started as main() starts it, from a given program folder, with every
// message box answered OK and recorded, and counters for what runs on by itself. With a seed the
// random source and its clock are fixed, so a run draws the same letters every time.
class RunningWindow : public QObject {
public:
    explicit RunningWindow(const QString& programFolder,
                           std::optional<std::uint64_t> seed = std::nullopt);
    ~RunningWindow() override;
    RunningWindow(const RunningWindow&) = delete;
    RunningWindow& operator=(const RunningWindow&) = delete;

    frmMain& form() { return *form_; }
    const QList<MessageBoxCall>& boxes() const { return boxes_; }

    // Generations so far: each one writes a new mobile number.
    int generations() const { return generations_; }
    // The longest run of failed lookups seen so far.
    int mostLookupFailuresInARow() const { return mostFailures_; }

    // Enter as the user presses it: into the control that has the focus.
    void pressEnter();

    // No loading under way, no key waiting to be typed, and nothing for the watchdog to react
    // to: nothing more happens by itself.
    bool atRest() const;
    bool waitForRest(int timeoutMs);
    // Lets the program run on its own for a while.
    void runEvents(int ms);

private:
    std::unique_ptr<frmMain> form_;
    QList<MessageBoxCall> boxes_;
    int generations_ = 0;
    int mostFailures_ = 0;
};

// The resident set of this process (VmRSS), in KiB; -1 when it cannot be read.
qint64 residentKiB();
