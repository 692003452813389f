#pragma once

// Standard input, output and error that the process was started without (closed, as `<&-`
// leaves them). A file opened later would take the free number, so SQLite's directory would be
// read as the codes, or written as the persons; SQLite itself puts /dev/null there, which reads
// as empty. Call holdClosedStandardStreams() first thing: it notes which are closed and opens
// /dev/null on each, so that nothing else does.
void holdClosedStandardStreams();

// Whether fd (0, 1 or 2) was closed when holdClosedStandardStreams() ran.
bool standardStreamWasClosed(int fd);
