#include "running_window.h"

#include "handlers/cycle.h"

#include "window/startup.h"
#include "ui/frmMain.h"

#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

RunningWindow::RunningWindow(const QString& programFolder, std::optional<std::uint64_t> seed) {
    setMessageBoxAnswerer([this](const MessageBoxCall& call) {
        boxes_.append(call);
        return MsgAnswer::Ok;
    });
    form_ = std::make_unique<frmMain>(programFolder);
    if (seed) {
        form_->Rnd = RandomSource(*seed, [] { return std::uint64_t{0}; });
    }
    connect(form_->txtcell, &QLineEdit::textChanged, this, [this] { ++generations_; });
    startProgram(*form_);
    // Connected after the handler, so it sees the count the lookup has just left.
    connect(form_.get(), &frmMain::txtComune_KeyUp, this,
            [this] { mostFailures_ = std::max(mostFailures_, form_->lookupFailuresInARow); });
    if (!QTest::qWaitForWindowActive(form_.get())) {
        qWarning("the window did not become active");
    }
}

RunningWindow::~RunningWindow() {
    form_.reset();
    setMessageBoxAnswerer(nullptr);
}

void RunningWindow::pressEnter() {
    QWidget* target = form_->focusWidget() ? form_->focusWidget() : form_.get();
    QTest::keyClick(target, Qt::Key_Return);
}

bool RunningWindow::atRest() const {
    // The watchdog is quiet once the marker is gone, or once it has used up its runs.
    const bool watchdogQuiet = !form_->appoggio.contains(QLatin1String("cocco")) ||
                               form_->watchdogRunsInARow >= MaxWatchdogRunsInARow;
    return !form_->Timer2->isActive() && form_->SendKeys.pending() == 0 && watchdogQuiet;
}

// A real event loop, not QTest::qWait: that one sleeps 10 ms between rounds of events, which
// would slow the 1 ms loading tick tenfold and change how it meets the queued keys.
bool RunningWindow::waitForRest(int timeoutMs) {
    if (atRest()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        if (atRest()) {
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return atRest();
}

void RunningWindow::runEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    static const QRegularExpression line(QStringLiteral("^VmRSS:\\s+(\\d+) kB$"),
                                         QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}
