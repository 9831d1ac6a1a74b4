#include "testhost/request_parser_tables.h"

#include <httplib.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace tallowbox::testhost {
namespace {

// One request in memory, its answer dropped.
class RequestText final : public httplib::Stream {
public:
    explicit RequestText(std::string_view text) : text_(text) {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }

    ssize_t read(char* ptr, size_t size) override {
        const std::size_t n = std::min(size, text_.size());
        std::copy_n(text_.data(), n, ptr);
        text_.remove_prefix(n);
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char*, size_t size) override { return static_cast<ssize_t>(size); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { local_address(ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { local_address(ip, port); }
    socket_t socket() const override { return INVALID_SOCKET; }

private:
    static void local_address(std::string& ip, int& port) {
        ip = "127.0.0.1";
        port = 0;
    }

    std::string_view text_;
};

// A server with no routes, used only to parse one request on the calling thread.
class TableBuilder final : public httplib::Server {
public:
    void parse(std::string_view request) {
        RequestText stream(request);
        bool connection_closed = false;
        process_request(stream, /*close_connection=*/true, connection_closed, nullptr);
    }
};

}  // namespace

void build_request_parser_tables() {
    // A local static of our own: a later caller on another thread is ordered after the building.
    static const bool built = [] {
        TableBuilder().parse("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=0-\r\n\r\n");
        return true;
    }();
    static_cast<void>(built);
}

}  // namespace tallowbox::testhost
