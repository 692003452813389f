#pragma once

#include "bulk/bulk_options.h"
#include "check/code_check.h"

#include <string>
#include <vector>

// What the command line asks for. Arguments are taken as raw bytes: a path given on it need not
// be UTF-8, and reaches the file system as it was typed.
struct CommandLine {
    enum class Action { Window, Help, Version, Refuse, Bulk, Check };
    Action action = Action::Window;
    // The help text for Help; the one-line reason for Refuse.
    std::string text;
    // For Bulk.
    BulkOptions bulk;
    // For Check.
    CheckOptions check;
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// Parses, then runs what was asked and returns the exit status: 0, 1 when the window cannot
// start or a bulk run fails (the directory, the output), 2 for a command line that is refused;
// --check's own: 0 every code valid, 1 one is not or the check failed.
int runCommandLine(int argc, char** argv);
