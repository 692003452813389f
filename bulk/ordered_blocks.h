#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The bytes of one task. It grows without clearing the room it adds: a writer asks for room,
// writes into it and moves the end past what it wrote. Marks are places in the bytes, in order,
// that the writing thread may change before it writes them.
class TaskBytes {
public:
    void clear() {
        size_ = 0;
        marks_.clear();
    }
    void reserve(std::size_t capacity);
    // At least room bytes to write into, from end().
    char* room(std::size_t room);
    char* end() { return data_.get() + size_; }
    void setEnd(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void append(std::string_view bytes);
    std::string_view view() const { return {data_.get(), size_}; }
    char* data() { return data_.get(); }

    void mark(const char* at) { marks_.push_back(static_cast<std::uint32_t>(at - data_.get())); }
    void markNothing() { marks_.push_back(NoMark); }
    const std::vector<std::uint32_t>& marks() const { return marks_; }
    // A mark for a row that has nothing the writing thread may change.
    static constexpr std::uint32_t NoMark = UINT32_MAX;

private:
    std::unique_ptr<char[]> data_;
    std::vector<std::uint32_t> marks_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Makes tasks 0 to tasks - 1 on `jobs` threads and hands their bytes to the calling thread in
// task order, so the output cannot depend on how many threads made it. A thread takes the next
// task only while a slot is free: at most threads + ceil(threads / 2) + 1 tasks are made and not
// yet written, which bounds memory.
//
// make(task, bytes, stop) fills bytes (empty on entry, with bufferBytes reserved) and should
// return soon once stop is set. write(task, bytes), in the calling thread, may change the bytes
// (not their size) before it writes them; it returns false to stop the run: the threads
// then finish their current task early and no further task is written. The makers run with the
// signals of exit_signals blocked, so those signals reach the calling thread alone.
//
// Every thread and every task's room are had before the first task is written, so a system that
// grants too few threads or too little memory (ulimit -u, ulimit -v, a cgroup's pids.max) is
// told before anything is out; memory that a task or a write cannot have later ends the run too.
using MakeTask =
    std::function<void(std::uint64_t task, TaskBytes& bytes, const std::atomic<bool>& stop)>;
using WriteTask = std::function<bool(std::uint64_t task, TaskBytes& bytes)>;

struct TasksEnd {
    bool complete = false; // every task written
    // A thread or memory that could not be had, as one line ("cannot start a thread: ..."), or
    // empty. No task is written after it; when it came before the first, none is.
    std::string failure;
};

TasksEnd makeInOrder(std::uint64_t tasks, int jobs, std::size_t bufferBytes, const MakeTask& make,
                     const WriteTask& write);
