#include "app/command_line.h"
#include "output/standard_streams.h"

#include <cstdio>
#include <new>
#include <system_error>

// Memory or a thread that cannot be had where no one looks for it: one line, as for any other
// resource, never an abort.
int main(int argc, char* argv[]) {
    holdClosedStandardStreams();
    try {
        return runCommandLine(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("larvanto: out of memory\n", stderr);
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "larvanto: %s\n", error.what());
    }
    return 1;
}
