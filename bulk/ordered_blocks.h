#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

// The bytes of one task. It grows without clearing the room it adds: a writer asks for room,
// writes into it and moves the end past what it wrote.
class TaskBytes {
public:
    void clear() { size_ = 0; }
    void reserve(std::size_t capacity);
    // At least room bytes to write into, from end().
    char* room(std::size_t room);
    char* end() { return data_.get() + size_; }
    void setEnd(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void append(std::string_view bytes);
    std::string_view view() const { return {data_.get(), size_}; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Makes tasks 0 to tasks - 1 on `jobs` threads and hands their bytes to the calling thread in
// task order, so the output cannot depend on how many threads made it. A thread takes the next
// task only while a slot is free: at most threads + ceil(threads / 2) + 1 tasks are made and not
// yet written, which bounds memory.
//
// make(task, bytes, stop) fills bytes (empty on entry, with bufferBytes reserved) and should
// return soon once stop is set. write(task, bytes) returns false to stop the run: the threads
// then finish their current task early and no further task is written. Returns true when every
// task was written. The makers run with the signals of exit_signals blocked, so those signals
// reach the calling thread alone.
using MakeTask =
    std::function<void(std::uint64_t task, TaskBytes& bytes, const std::atomic<bool>& stop)>;
using WriteTask = std::function<bool(std::uint64_t task, std::string_view bytes)>;

bool makeInOrder(std::uint64_t tasks, int jobs, std::size_t bufferBytes, const MakeTask& make,
                 const WriteTask& write);
