#include "window/startup.h"
#include "generator/random_source.h"
#include "ui/frmMain.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// A fixed sequence makes every run type the same letters, so runs compare.
constexpr std::uint64_t Seed = 20240601;

class Counts : public QObject {
public:
    // Every cycle writes the mobile number once; every key released in the box is one lookup.
    explicit Counts(frmMain& form) {
        connect(form.txtcell, &QLineEdit::textChanged, this, [this] { ++cycles; });
        connect(&form, &frmMain::txtComune_KeyUp, this, [this] { ++lookups; });
    }
    std::int64_t cycles = 0;
    std::int64_t lookups = 0;
};

enum class Events { KeystrokesOnly, Everything };

// Keeps the window's repaints out of the keystrokes-only run: Qt posts one request per window and
// waits for it to be delivered, so the run goes on marking what needs painting, and paints nothing.
class NoRepaint : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::UpdateRequest;
    }
};

// One press of "&Genera" and the lookups of the letters it queues, including the further cycles
// that a miss starts, up to an empty keystroke queue. The watchdog is stopped, and the loading
// tick never fires because no event loop runs; with Events::Everything the posted repaints of the
// offscreen window are delivered too, and the loading tick is stopped after each press.
// Qt removes delivered events from its list of posted events only in a pass for every receiver:
// each press ends with one, or the list, and the time of every pass over it, would grow.
void runCycles(benchmark::State& state, Events events) {
    bool unexpectedBox = false;
    setMessageBoxAnswerer([&unexpectedBox](const MessageBoxCall&) {
        unexpectedBox = true;
        return MsgAnswer::Ok;
    });
    frmMain form(QFileInfo(QStringLiteral(LARVANTO_DIRECTORY_FILE)).absolutePath());
    form.Rnd = RandomSource(Seed, [] { return std::uint64_t{0}; });
    startProgram(form);
    if (unexpectedBox || !QTest::qWaitForWindowExposed(&form)) {
        setMessageBoxAnswerer(nullptr);
        state.SkipWithError("the window did not start with its directory");
        return;
    }
    form.Timer1->stop();
    Counts counts(form);
    NoRepaint noRepaint;
    if (events == Events::KeystrokesOnly)
        form.installEventFilter(&noRepaint);

    for (auto _ : state) {
        form.cmdElabora->click();
        if (events == Events::Everything)
            form.Timer2->stop();
        while (form.SendKeys.pending() > 0) {
            if (events == Events::KeystrokesOnly)
                QCoreApplication::sendPostedEvents(&form.SendKeys, 0);
            else
                QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents();
    }
    form.removeEventFilter(&noRepaint);

    state.counters["cycles"] =
        benchmark::Counter(double(counts.cycles), benchmark::Counter::kAvgIterations);
    state.counters["lookups"] =
        benchmark::Counter(double(counts.lookups), benchmark::Counter::kAvgIterations);
    // CPU seconds per cycle: a miss runs further cycles inside one press.
    state.counters["cpu_per_cycle"] = benchmark::Counter(
        double(counts.cycles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (unexpectedBox)
        state.SkipWithError("a message box came up");
    setMessageBoxAnswerer(nullptr);
}

void BM_GenerationCycle(benchmark::State& state) {
    runCycles(state, Events::KeystrokesOnly);
}
BENCHMARK(BM_GenerationCycle)->Unit(benchmark::kMicrosecond);

void BM_GenerationCycleWithRepaints(benchmark::State& state) {
    runCycles(state, Events::Everything);
}
BENCHMARK(BM_GenerationCycleWithRepaints)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
