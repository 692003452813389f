#pragma once

#include "output/output_target.h"

#include <optional>
#include <string>
#include <variant>

// The output of a run that writes without a window: standard output, or FILE through a temporary
// file that the exit signals remove. Installs the exit signals' handlers.
std::variant<OutputTarget, std::string> openRunOutput(const std::optional<std::string>& file);

// Ends the output. A complete run with no write error makes FILE whole; otherwise the temporary
// file is dropped, and a closed pipe (EPIPE) ends the process by SIGPIPE, quietly. Returns empty,
// or the one-line message of a write error or of a failure to make FILE whole.
std::string closeRunOutput(OutputTarget& target, const std::optional<std::string>& file,
                           int writeError, bool complete);
