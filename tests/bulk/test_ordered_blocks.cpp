#include "bulk/ordered_blocks.h"

#include <QTest>

#include <algorithm>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// Work that takes longer for some tasks than for others, so that later tasks often finish first.
void uneven(std::uint64_t task) {
    volatile std::uint64_t sink = 0;
    for (std::uint64_t i = 0; i < (task % 5) * 20'000; ++i) {
        sink = sink + i;
    }
}

} // namespace

class TestOrderedBlocks : public QObject {
    Q_OBJECT

private slots:
    void writesEveryTaskInOrder_data();
    void writesEveryTaskInOrder();
    void stopsWhenAWriteFails_data();
    void stopsWhenAWriteFails();
    void memoryThatCannotBeHad_data();
    void memoryThatCannotBeHad();
};

void TestOrderedBlocks::writesEveryTaskInOrder_data() {
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("tasks");
    for (const int jobs : {1, 2, 7, 16}) {
        for (const int tasks : {0, 1, 3, 200}) {
            QTest::addRow("%d jobs, %d tasks", jobs, tasks) << jobs << tasks;
        }
    }
}

void TestOrderedBlocks::writesEveryTaskInOrder() {
    QFETCH(int, jobs);
    QFETCH(int, tasks);
    std::mutex mutex;
    std::uint64_t started = 0;
    std::uint64_t written = 0;
    std::uint64_t mostAhead = 0; // tasks taken and not yet written, at the most
    std::vector<std::string> out;

    const bool complete = makeInOrder(
                              std::uint64_t(tasks), jobs, 64,
                              [&](std::uint64_t task, TaskBytes& bytes, const std::atomic<bool>&) {
                                  {
                                      const std::lock_guard lock(mutex);
                                      ++started;
                                      mostAhead = std::max(mostAhead, started - written);
                                  }
                                  uneven(task);
                                  bytes.append("task " + std::to_string(task) + ";");
                              },
                              [&](std::uint64_t, TaskBytes& bytes) {
                                  const std::lock_guard lock(mutex);
                                  out.emplace_back(bytes.view());
                                  ++written;
                                  return true;
                              })
                              .complete;

    QVERIFY(complete);
    QCOMPARE(out.size(), std::size_t(tasks));
    for (int task = 0; task < tasks; ++task) {
        QCOMPARE(out[std::size_t(task)], "task " + std::to_string(task) + ";");
    }
    // The bound on memory: at most jobs + (jobs + 1) / 2 + 1 tasks held at once.
    const auto threads = std::uint64_t(std::min(jobs, std::max(tasks, 1)));
    QVERIFY2(mostAhead <= threads + (threads + 1) / 2 + 1, qPrintable(QString::number(mostAhead)));
}

void TestOrderedBlocks::stopsWhenAWriteFails_data() {
    QTest::addColumn<int>("jobs");
    QTest::newRow("1 job") << 1;
    QTest::newRow("8 jobs") << 8;
}

void TestOrderedBlocks::stopsWhenAWriteFails() {
    QFETCH(int, jobs);
    std::atomic<std::uint64_t> made{0};
    std::vector<std::uint64_t> writes;
    const std::uint64_t tasks = 1'000'000;
    const bool complete =
        makeInOrder(
            tasks, jobs, 16,
            [&](std::uint64_t task, TaskBytes& bytes, const std::atomic<bool>& stop) {
                // A task that runs until it is told to stop, after the failed write.
                while (task == 4 && !stop.load()) {
                    std::this_thread::yield();
                }
                bytes.append("x");
                ++made;
            },
            [&](std::uint64_t task, TaskBytes&) {
                writes.push_back(task);
                return task != 3;
            })
            .complete;
    QVERIFY(!complete);
    QCOMPARE(writes, (std::vector<std::uint64_t>{0, 1, 2, 3}));
    // The makers stop taking tasks: only those within reach of the window were made.
    QVERIFY(made.load() < 100);
}

void TestOrderedBlocks::memoryThatCannotBeHad_data() {
    QTest::addColumn<int>("jobs");
    QTest::addColumn<bool>("inTheWrite");
    for (const int jobs : {1, 8}) {
        QTest::addRow("a task, %d jobs", jobs) << jobs << false;
        QTest::addRow("a write, %d jobs", jobs) << jobs << true;
    }
}

// Memory that a task or a write cannot have ends the run with a message, with every thread
// joined; no exception escapes a maker, which would abort the process.
void TestOrderedBlocks::memoryThatCannotBeHad() {
    QFETCH(int, jobs);
    QFETCH(bool, inTheWrite);
    std::vector<std::uint64_t> writes;
    const TasksEnd end = makeInOrder(
        1'000'000, jobs, 16,
        [&](std::uint64_t task, TaskBytes& bytes, const std::atomic<bool>&) {
            if (!inTheWrite && task == 5)
                throw std::bad_alloc();
            bytes.append("x");
        },
        [&](std::uint64_t task, TaskBytes&) {
            if (inTheWrite && task == 5)
                throw std::bad_alloc();
            writes.push_back(task);
            return true;
        });
    QVERIFY(!end.complete);
    QCOMPARE(end.failure, "cannot have the memory for the run: Cannot allocate memory");
    // The tasks before it in order, as many as were out by then; none from it on.
    QVERIFY(writes.size() <= 5);
    for (std::size_t i = 0; i < writes.size(); ++i)
        QCOMPARE(writes[i], std::uint64_t(i));
    if (inTheWrite)
        QCOMPARE(writes.size(), std::size_t(5));
}

QTEST_APPLESS_MAIN(TestOrderedBlocks)
#include "test_ordered_blocks.moc"
