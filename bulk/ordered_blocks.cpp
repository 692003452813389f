#include "bulk/ordered_blocks.h"

#include "output/exit_signals.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A cache line each: the makers write their slot's end after every row.
struct alignas(64) Slot {
    TaskBytes bytes;
    std::uint64_t task = 0;
    bool ready = false;
};

// Blocks the signals that end the program in the threads started while it lives.
class SignalsBlocked {
public:
    SignalsBlocked() {
        const sigset_t set = exit_signals::endingSignals();
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

} // namespace

void TaskBytes::reserve(std::size_t capacity) {
    if (capacity <= capacity_)
        return;
    // new char[] leaves the bytes uninitialised: pages never written take no memory.
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (size_ > 0)
        std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
}

char* TaskBytes::room(std::size_t room) {
    if (capacity_ - size_ < room)
        reserve(std::max(capacity_ * 2, size_ + room));
    return end();
}

void TaskBytes::append(std::string_view bytes) {
    std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
}

bool makeInOrder(std::uint64_t tasks, int jobs, std::size_t bufferBytes, const MakeTask& make,
                 const WriteTask& write) {
    if (tasks == 0)
        return true;
    const auto threads = static_cast<std::size_t>(
        std::min<std::uint64_t>(tasks, static_cast<std::uint64_t>(std::max(jobs, 1))));
    // Room for half again as many tasks as threads: a maker that the system holds back for a
    // while then stalls the others only after they have run that far ahead.
    std::vector<Slot> slots(threads + (threads + 1) / 2 + 1);

    std::mutex mutex;
    std::condition_variable madeOne;
    std::condition_variable wroteOne;
    std::uint64_t nextTask = 0; // the next task a thread takes
    std::uint64_t written = 0;  // tasks written so far
    bool stopping = false;
    std::atomic<bool> stop{false};

    const auto worker = [&] {
        for (;;) {
            std::uint64_t task = 0;
            {
                std::unique_lock lock(mutex);
                // Slot task % size last held task - size, which must be written by now.
                wroteOne.wait(lock, [&] {
                    return stopping || nextTask >= tasks || nextTask < written + slots.size();
                });
                if (stopping || nextTask >= tasks)
                    return;
                task = nextTask++;
            }
            Slot& slot = slots[task % slots.size()];
            slot.bytes.clear();
            slot.bytes.reserve(bufferBytes);
            make(task, slot.bytes, stop);
            {
                const std::lock_guard lock(mutex);
                slot.task = task;
                slot.ready = true;
            }
            madeOne.notify_one();
        }
    };

    std::vector<std::thread> makers;
    makers.reserve(threads);
    const auto startMakers = [&](std::size_t count) {
        const SignalsBlocked blocked;
        while (makers.size() < count)
            makers.emplace_back(worker);
    };
    // One maker until the first task is out: on a busy machine, a crowd of new threads would
    // keep the first bytes from this thread for milliseconds.
    startMakers(1);

    bool complete = true;
    for (std::uint64_t task = 0; task < tasks; ++task) {
        Slot& slot = slots[task % slots.size()];
        {
            std::unique_lock lock(mutex);
            madeOne.wait(lock, [&] { return slot.ready && slot.task == task; });
        }
        const bool goOn = write(task, slot.bytes);
        if (task == 0 && goOn)
            startMakers(threads);
        {
            const std::lock_guard lock(mutex);
            slot.ready = false;
            written = task + 1;
            if (!goOn) {
                stopping = true;
                stop.store(true, std::memory_order_relaxed);
            }
        }
        // One slot came free, for one maker; a stop is for all of them.
        if (goOn)
            wroteOne.notify_one();
        else
            wroteOne.notify_all();
        if (!goOn) {
            complete = false;
            break;
        }
    }
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    wroteOne.notify_all();
    for (std::thread& maker : makers)
        maker.join();
    return complete;
}
