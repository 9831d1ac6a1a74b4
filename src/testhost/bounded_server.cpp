#include "testhost/bounded_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <cerrno>
#include <optional>

#include "testhost/request_parser_tables.h"

namespace tallowbox::testhost {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 4096;

// The accept loop hands each connection straight to the gatherer; only gathered requests reach
// the workers.
class HandOver final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

// Waits until the socket is ready for `events` or the deadline has passed.
bool wait_ready(int fd, short events, Clock::time_point deadline) {
    while (true) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd watched{fd, events, 0};
        int ready = ::poll(&watched, 1, static_cast<int>(std::min<long long>(left, 1'000'000)));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

void address_of(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    int got = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size)
                   : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    if (got != 0 || address.ss_family != AF_INET) return;
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    std::array<char, INET_ADDRSTRLEN> text{};
    if (::inet_ntop(AF_INET, &v4.sin_addr, text.data(), text.size())) ip = text.data();
    port = ntohs(v4.sin_port);
}

// A connection whose reads first take what was gathered, then end at the request deadline, and
// whose writes end at the answer deadline, which starts with the first write. Reads go through a
// buffer: the request head is parsed a byte at a time.
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(GatheredRequest request, Clock::duration answer_time)
        : fd_(request.fd),
          request_deadline_(request.deadline),
          answer_time_(answer_time),
          buffer_(std::move(request.bytes)),
          end_(buffer_.size()) {}

    bool is_readable() const override { return begin_ < end_ || wait_ready(fd_, POLLIN, request_deadline_); }

    bool is_writable() const override {
        if (!answer_deadline_) answer_deadline_ = Clock::now() + answer_time_;
        return wait_ready(fd_, POLLOUT, *answer_deadline_);
    }

    ssize_t read(char* ptr, size_t size) override {
        if (begin_ == end_) {
            if (!is_readable()) return -1;
            buffer_.resize(kReadChunk);
            ssize_t got = recv_some(buffer_.data(), buffer_.size());
            if (got <= 0) return got;
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
        }
        std::size_t n = std::min(size, end_ - begin_);
        std::copy_n(buffer_.data() + begin_, n, ptr);
        begin_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        while (true) {
            ssize_t sent = ::send(fd_, ptr, size, MSG_NOSIGNAL);
            if (sent >= 0 || errno != EINTR) return sent;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address_of(fd_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address_of(fd_, false, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    ssize_t recv_some(char* into, std::size_t size) {
        while (true) {
            ssize_t got = ::recv(fd_, into, size, 0);
            if (got >= 0 || errno != EINTR) return got;
        }
    }

    int fd_;
    Clock::time_point request_deadline_;
    Clock::duration answer_time_;
    mutable std::optional<Clock::time_point> answer_deadline_;
    std::string buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace

BoundedServer::BoundedServer(ServerLimits limits)
    : limits_(limits),
      workers_(limits.workers),
      gatherer_({limits.max_gathering, limits.max_body_bytes, limits.request_deadline},
                [this](GatheredRequest request) {
                    workers_.enqueue([this, request = std::move(request)]() mutable { answer(std::move(request)); });
                }) {
    // Before any connection: the workers get work only through the listening thread, started later.
    build_request_parser_tables();
    set_payload_max_length(limits_.max_body_bytes);
    new_task_queue = [] { return new HandOver(); };
}

BoundedServer::~BoundedServer() {
    // No new work first, then the work in hand is finished.
    gatherer_.stop();
    workers_.shutdown();
}

bool BoundedServer::process_and_close_socket(socket_t sock) {
    gatherer_.add(sock);
    return true;
}

void BoundedServer::answer(GatheredRequest request) {
    const int fd = request.fd;
    DeadlineStream stream(std::move(request), limits_.answer_deadline);
    bool connection_closed = false;
    process_request(stream, /*close_connection=*/true, connection_closed, nullptr);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

}  // namespace tallowbox::testhost
