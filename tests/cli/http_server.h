// The tests' web server (tests/cli/http_server.py) on the loopback address, on
// a free port, for the life of one object.
#pragma once

#include <string>

class TestHttpServer {
public:
    // Serves the files of dir; Ok() tells whether it came up.
    explicit TestHttpServer(const std::string& dir);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool Ok() const { return port_ > 0; }
    // "http://127.0.0.1:PORT" + path.
    std::string Url(const std::string& path) const;

private:
    int pid_ = -1;
    int port_ = 0;
};
