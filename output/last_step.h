#pragma once

#include <string>

// Puts the unnamed file open as fd in the place of final, a name that exists: linked under a
// temporary name from pattern (its last six characters XXXXXX) and renamed over final. No call
// of Linux puts an unnamed file in the place of an existing name, so for a moment the new file
// has both names; the two steps run in a child process that shares this one's memory, with every
// signal blocked, so a kill of this process between them (even SIGKILL) does not stop the child,
// and the rename still takes the temporary name away. Only a kill aimed at the child (its whole
// process group, a cgroup) can leave it. Where no child can be started, the steps run here.
// Returns 0, or the errno of the step that failed (the temporary name is then gone).
int linkOver(int fd, const std::string& pattern, const std::string& final);
