#pragma once

#include <string>
#include <string_view>
#include <variant>

// Where the persons go: standard output, or a FILE that never shows a partial run. A FILE that is
// a regular file, or does not exist yet, is written into a new file in its folder, which takes its
// place at the end; through symbolic links, the file they name is the one replaced. The new file
// has no name until then (O_TMPFILE), so nothing is left of it however the run ends; where the
// file system has no such files it has a temporary name, removed on failure and by the handled
// signals (exit_signals.h), which know it from the moment it exists. A FILE that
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
    // The named temporary file while there is one, else empty (for an unnamed file too).
    const std::string& temporaryPath() const { return temporary_; }

    // Writes all of data; 0 or the errno of the failure.
    int write(std::string_view data);
    // Makes the output final in two steps: finish() syncs the new file (or closes a FILE written
    // in place), replace() puts it in FILE's place: a named file with one rename, an unnamed one
    // by linking it to FILE's name when FILE is new, else as linkOver (last_step.h) does. The
    // error is a one-line message; the new file is then gone.
    std::string finish();
    std::string replace();
    // Drops a temporary file.
    void abandon();

private:
    OutputTarget(int fd, std::string name, std::string final, std::string temporary,
                 bool unnamed = false);

    // Closes the new file; on failure, drops it.
    std::string closeOwn();

    int fd_ = -1;
    bool owned_ = false;
    bool unnamed_ = false;  // the new file has no name yet
    std::string name_;      // as given, for messages
    std::string final_;     // the file the new one replaces; empty when written in place
    std::string temporary_; // the new file's name, while it has one
};
