/*
 * Opens the output of a run and ends it. A run that ends well has its file finished first and then
 * put in place by replace(); otherwise the target is abandoned, and only a write error gives a
 * message.
 */
#include "output/run_output.h"

#include "core/printable.h"
#include "output/exit_signals.h"
#include "output/standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

std::variant<OutputTarget, std::string> openRunOutput(const std::optional<std::string>& file) {
    // Comes first, so that the handlers are in place before a target is opened.
    exit_signals::install();
    if (!file && standardStreamWasClosed(STDOUT_FILENO))
        return std::string("cannot write standard output: it is closed");
    if (!file)
        return OutputTarget::standardOutput();
    return OutputTarget::open(*file);
}

std::string closeRunOutput(OutputTarget& target, const std::optional<std::string>& file,
                           int writeError, bool complete) {
    if (writeError != 0 || !complete) {
        {
            // The braces end this hold before dieOfClosedPipe() is called.
            const exit_signals::Hold hold;
            target.abandon();
            exit_signals::setTemporaryFile(nullptr);
        }
        if (writeError == EPIPE)
            exit_signals::dieOfClosedPipe();
        if (writeError == 0)
            return {};
        return "cannot write " + (file ? printable(*file) : std::string("standard output")) + ": " +
               std::strerror(writeError);
    }
    // A signal while the file is synced still removes it; from the rename on, FILE is whole.
    std::string failed = target.finish();
    // Covers the replacement and the forgetting of the temporary file as one step.
    const exit_signals::Hold hold;
    if (failed.empty())
        failed = target.replace();
    exit_signals::setTemporaryFile(nullptr);
    return failed;
}
