#pragma once

#include "bulk/bulk_options.h"

#include <string>

// Makes the persons the options ask for and writes them out; returns the exit status: 0, or 1
// with a one-line message on standard error when the directory cannot be used or the output
// cannot be written. A closed pipe ends the process by SIGPIPE, quietly.
int runBulk(const BulkOptions& options, const std::string& programFolder);
