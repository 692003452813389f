#pragma once

#include <string>
#include <string_view>
#include <variant>

// Where the persons go: standard output, or a FILE that never shows a partial run. A FILE that is
// a regular file, or does not exist yet, is written beside it under a temporary name and renamed
// onto it at the end; through symbolic links, the file they name is the one replaced. A FILE that
// exists and is anything else (a device such as /dev/null, a FIFO, /dev/stdout on a terminal or a
// pipe), or stands for one of the process's descriptors (/dev/stdout on a file), is written in
// place and never replaced.
class OutputTarget {
public:
    static OutputTarget standardOutput();
    // The error is a one-line message.
    static std::variant<OutputTarget, std::string> open(const std::string& path);

    OutputTarget(OutputTarget&& other) noexcept;
    OutputTarget& operator=(OutputTarget&&) = delete;
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;
    // Removes the temporary file of a target that was not replaced.
    ~OutputTarget();

    int fd() const { return fd_; }
    // The temporary file while there is one, else empty.
    const std::string& temporaryPath() const { return temporary_; }

    // Writes all of data; 0 or the errno of the failure.
    int write(std::string_view data);
    // Makes the output final in two steps: finish() syncs and closes a temporary file (or closes
    // a FILE written in place), replace() renames the temporary file onto FILE. The error is a
    // one-line message; the temporary file is then gone.
    std::string finish();
    std::string replace();
    // Drops a temporary file.
    void abandon();

private:
    OutputTarget(int fd, std::string name, std::string final, std::string temporary);

    int fd_ = -1;
    bool owned_ = false;
    std::string name_;      // as given, for messages
    std::string final_;     // the file the temporary one replaces
    std::string temporary_; // empty when written in place
};
