// Real failing writes for tests: a child process whose files may not grow
// past a size limit. A write beyond the limit fails (EFBIG, SIGXFSZ ignored)
// the way a write to a full disk fails, whatever the permissions (the tests
// may run as root, so read-only files would not stop a write).
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace testutil {

// Runs fn() in a child process limited to files of at most `limit` bytes and
// returns what fn returned (0..255), or -1 when the child did not exit normally.
template <class F>
int RunWithFileSizeLimit(rlim_t limit, F fn) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(254);
        int rc = fn();
        std::fflush(nullptr);
        ::_exit(rc);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testutil
