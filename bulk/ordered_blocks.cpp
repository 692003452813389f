#include "bulk/ordered_blocks.h"

#include "output/exit_signals.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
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

std::string noMemory() {
    return std::string("cannot have the memory for the run: ") + std::strerror(ENOMEM);
}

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

TasksEnd makeInOrder(std::uint64_t tasks, int jobs, std::size_t bufferBytes, const MakeTask& make,
                     const WriteTask& write) {
    if (tasks == 0)
        return {true, {}};
    const auto threads = static_cast<std::size_t>(
        std::min<std::uint64_t>(tasks, static_cast<std::uint64_t>(std::max(jobs, 1))));

    std::mutex mutex;
    std::condition_variable madeOne;
    std::condition_variable wroteOne;
    std::uint64_t nextTask = 0; // the next task a thread takes
    std::uint64_t written = 0;  // tasks written so far
    bool stopping = false;
    bool released = false; // all makers may take tasks; until then only the first
    std::string failure;   // the first, under mutex
    std::atomic<bool> stop{false};
    std::vector<Slot> slots;
    std::vector<std::thread> makers;

    const auto fail = [&](std::string why) {
        const std::lock_guard lock(mutex);
        if (failure.empty())
            failure = std::move(why);
        stopping = true;
        stop.store(true, std::memory_order_relaxed);
    };
    // However the run ends, no maker outlives it.
    const auto joinMakers = [&] {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        wroteOne.notify_all();
        for (std::thread& maker : makers)
            maker.join();
        makers.clear();
    };
    struct Joiner {
        const decltype(joinMakers)& join;
        ~Joiner() { join(); }
    } const joiner{joinMakers};

    try {
        // Room for half again as many tasks as threads: a maker that the system holds back for a
        // while then stalls the others only after they have run that far ahead. Pages never
        // written take no memory, so having them all now costs only address space.
        slots = std::vector<Slot>(threads + (threads + 1) / 2 + 1);
        for (Slot& slot : slots)
            slot.bytes.reserve(bufferBytes);
        makers.reserve(threads);
    } catch (const std::bad_alloc&) {
        return {false, noMemory()};
    }

    const auto worker = [&](bool first) {
        for (;;) {
            std::uint64_t task = 0;
            {
                std::unique_lock lock(mutex);
                // Slot task % size last held task - size, which must be written by now.
                wroteOne.wait(lock, [&] {
                    return stopping || nextTask >= tasks ||
                           ((first || released) && nextTask < written + slots.size());
                });
                if (stopping || nextTask >= tasks)
                    return;
                task = nextTask++;
            }
            Slot& slot = slots[task % slots.size()];
            try {
                slot.bytes.clear();
                make(task, slot.bytes, stop);
            } catch (const std::bad_alloc&) {
                fail(noMemory());
                madeOne.notify_all();
                wroteOne.notify_all();
                return;
            }
            {
                const std::lock_guard lock(mutex);
                slot.task = task;
                slot.ready = true;
            }
            madeOne.notify_one();
        }
    };

    // Every maker now, the rest held until the first task is out: on a busy machine, a crowd of
    // threads at work would keep the first bytes from this thread for milliseconds.
    try {
        const SignalsBlocked blocked;
        while (makers.size() < threads)
            makers.emplace_back(worker, makers.empty());
    } catch (const std::system_error& error) {
        fail("cannot start a thread: " + error.code().message());
        return {false, failure};
    }

    bool complete = true;
    for (std::uint64_t task = 0; task < tasks; ++task) {
        Slot& slot = slots[task % slots.size()];
        {
            std::unique_lock lock(mutex);
            madeOne.wait(lock, [&] { return stopping || (slot.ready && slot.task == task); });
            if (stopping) {
                complete = false;
                break;
            }
        }
        bool goOn = false;
        try {
            goOn = write(task, slot.bytes);
        } catch (const std::bad_alloc&) {
            fail(noMemory());
        }
        {
            const std::lock_guard lock(mutex);
            slot.ready = false;
            written = task + 1;
            released = true;
            if (!goOn) {
                stopping = true;
                stop.store(true, std::memory_order_relaxed);
            }
        }
        // One slot came free, for one maker; a stop, or the first task out, is for all of them.
        if (goOn && task > 0)
            wroteOne.notify_one();
        else
            wroteOne.notify_all();
        if (!goOn) {
            complete = false;
            break;
        }
    }
    joinMakers();
    return {complete, failure};
}
