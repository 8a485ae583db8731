/*
 * Forks a Python server whose standard output is a pipe, blocks until it prints its port, and
 * stops and reaps it on destruction.
 */
#include "http_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

TestHttpServer::TestHttpServer(const std::string& dir) {
    int out[2];
    if (::pipe(out) != 0) return;
    const std::string script = std::string(TESSELLAN_TESTS) + "/cli/http_server.py";
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execlp("python3", "python3", script.c_str(), dir.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid_ < 0) {
        ::close(out[0]);
        return;
    }
    // The first line is the port.
    std::string line;
    // With the parent's write end closed, a child that exits without printing ends this loop
    // instead of blocking it.
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    // An empty line gives 0, so Ok() is false.
    port_ = std::atoi(line.c_str());
}

TestHttpServer::~TestHttpServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string TestHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}
