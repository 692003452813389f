#include "window/startup.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/message_box.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int LoadingTicks = 40;

bool atRest(const frmMain& form) {
    return form.carica->isHidden() && form.SendKeys.pending() == 0 && !form.Timer2->isActive() &&
           !form.appoggio.contains(QLatin1String("cocco"));
}

// Blocks in the event loop until something arrives, so the time waited is the timers' own.
void runEventsUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// From a click on "&Genera" to rest, in the real window with its timers running.
void BM_PressToRest(benchmark::State& state) {
    int messages = 0;
    setMessageBoxAnswerer([&messages](const MessageBoxCall&) {
        ++messages;
        return MsgAnswer::Ok;
    });
    frmMain form(QFileInfo(QStringLiteral(LARVANTO_DIRECTORY_FILE)).absolutePath());
    startProgram(form);
    if (!form.Comuni.isOpen()) {
        setMessageBoxAnswerer({});
        state.SkipWithError("the shipped directory did not open");
        return;
    }

    std::int64_t generations = 0;
    std::int64_t misses = 0;
    QObject::connect(form.txtcell, &QLineEdit::textChanged, [&generations] { ++generations; });
    QObject::connect(form.txtCodice, &QLineEdit::textChanged,
                     [&misses](const QString& text) { misses += text == u"cocco" ? 1 : 0; });

    for (auto _ : state) {
        form.cmdElabora->click();
        runEventsUntil([&form] { return atRest(form); });
    }
    setMessageBoxAnswerer({});
    if (messages != 0) {
        state.SkipWithError("a message box came up");
    }
    state.counters["generations"] =
        benchmark::Counter(static_cast<double>(generations), benchmark::Counter::kAvgIterations);
    state.counters["misses"] =
        benchmark::Counter(static_cast<double>(misses), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PressToRest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->DisplayAggregatesOnly(true);

// What the loading indicator waits for at the least: 40 ticks of a bare 1 ms precise timer.
void BM_FortyPreciseTicks(benchmark::State& state) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&timer, &ticks] {
        if (++ticks == LoadingTicks) {
            timer.stop();
        }
    });
    for (auto _ : state) {
        ticks = 0;
        timer.start();
        runEventsUntil([&timer] { return !timer.isActive(); });
    }
}
BENCHMARK(BM_FortyPreciseTicks)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->DisplayAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
