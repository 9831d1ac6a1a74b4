/*
 * Each accepted socket passes through here on its way from add() to the `ready` callback and is
 * read without blocking until its request is complete or not worth more waiting. add() leaves the
 * descriptor in `incoming_` and writes to an eventfd; run(), on the one thread the constructor
 * starts, moves it to its own queue, polls, and asks request_gathered() after each chunk whether
 * to hand it on. The queue belongs to that thread alone, so the mutex covers only `incoming_` and
 * `stopping_`. A descriptor has one owner at a time and leaves through `ready` or drop().
 */
#include "testhost/request_gatherer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <deque>
#include <optional>

namespace tallowbox::testhost {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxHead = 65'536;
constexpr std::size_t kReadChunk = 16'384;

bool ascii_iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The body length the head announces: 0 without one, nothing when the body is not gathered here
// (chunked, sent only after "100 Continue", a repeated or unreadable length).
std::optional<std::size_t> announced_body(std::string_view head) {
    std::optional<std::size_t> length;
    bool seen = false;
    head.remove_prefix(std::min(head.size(), head.find("\r\n") + 2));  // the request line
    while (!head.empty()) {
        std::size_t end = std::min(head.find("\r\n"), head.size());
        std::string_view line = head.substr(0, end);
        head.remove_prefix(std::min(head.size(), end + 2));
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon);
        if (ascii_iequal(name, "Transfer-Encoding") || ascii_iequal(name, "Expect")) return std::nullopt;
        if (!ascii_iequal(name, "Content-Length")) continue;
        if (seen) return std::nullopt;
        seen = true;
        std::string_view value = trim_blanks(line.substr(colon + 1));
        std::size_t parsed = 0;
        auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
        // The whole value must be digits that fit: "12" gives 12, while "12, 12", "+12" and an
        // overflowing number give nothing.
        if (value.empty() || error != std::errc() || rest != value.data() + value.size()) return std::nullopt;
        length = parsed;
    }
    return seen ? length : std::optional<std::size_t>(0);
}

struct Gathering {
    int fd;
    Clock::time_point deadline;
    std::string bytes;
};

void drop(int fd) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

enum class Progress { kMore, kGathered, kGone };

// Reads until the socket is empty or the request is gathered. MSG_DONTWAIT keeps a blocking socket
// from stalling the thread, and request_gathered() also turns true at its limits, so a steady
// sender cannot hold the loop for ever.
Progress read_available(Gathering& connection, std::size_t max_body_bytes) {
    char buffer[kReadChunk];
    while (true) {
        ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Progress::kMore;
        // A peer that leaves part-way still gets an answer to what it sent; one that sent nothing
        // (a preconnect given up) is simply closed.
        if (got <= 0) return connection.bytes.empty() ? Progress::kGone : Progress::kGathered;
        connection.bytes.append(buffer, static_cast<std::size_t>(got));
        if (request_gathered(connection.bytes, max_body_bytes)) return Progress::kGathered;
    }
}

int milliseconds_until(Clock::time_point deadline) {
    // Rounded up, so that 0.4 ms left waits 1 ms; with 0, poll() would return at once and run()
    // would spin until the deadline.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1'000'000));
}

}  // namespace

bool request_gathered(std::string_view bytes, std::size_t max_body_bytes) {
    std::size_t blank = bytes.find("\r\n\r\n");
    if (blank == std::string_view::npos) return bytes.size() > kMaxHead;
    // The + 2 keeps the last line's own CRLF, so announced_body() finds a line end even when the
    // head is a request line alone.
    auto body = announced_body(bytes.substr(0, blank + 2));
    if (!body || *body > max_body_bytes) return true;
    // With a length of 5 and "hel" after the blank line, 3 >= 5 fails and the wait goes on; bytes
    // past the body stay in the buffer.
    return bytes.size() - (blank + 4) >= *body;
}

RequestGatherer::RequestGatherer(GatherLimits limits, std::function<void(GatheredRequest)> ready)
    : limits_(limits), ready_(std::move(ready)), wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    thread_ = std::thread([this] { run(); });
}

RequestGatherer::~RequestGatherer() {
    stop();
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

bool RequestGatherer::wake() {
    std::uint64_t one = 1;
    return wake_fd_ >= 0 && ::write(wake_fd_, &one, sizeof one) == sizeof one;
}

void RequestGatherer::add(int fd) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            incoming_.push_back(fd);
            fd = -1;
        }
    }
    if (fd >= 0) {
        drop(fd);
        return;
    }
    wake();
}

// Can be called again, as the destructor does after an explicit stop(), but not from `ready`,
// which runs on the thread joined here.
void RequestGatherer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
}

void RequestGatherer::run() {
    // In order of arrival, which is also the order of their deadlines.
    std::deque<Gathering> connections;
    std::vector<pollfd> watched;
    while (true) {
        std::vector<int> arrived;
        bool stopping = false;
        {
            std::lock_guard lock(mutex_);
            arrived.swap(incoming_);
            stopping = stopping_;
        }
        // Queued even when stopping, so that the loop at the end closes them; the deadline counts
        // from here, not from add().
        for (int fd : arrived) connections.push_back({fd, Clock::now() + limits_.deadline, {}});
        if (stopping) break;
        while (connections.size() > std::max<std::size_t>(limits_.max_connections, 1)) {
            drop(connections.front().fd);
            connections.pop_front();
        }
        while (!connections.empty() && connections.front().deadline <= Clock::now()) {
            drop(connections.front().fd);
            connections.pop_front();
        }

        // The eventfd takes slot 0, so connection i is found at i + 1. poll() skips a negative
        // descriptor, so without an eventfd new arrivals wait for the time-out.
        watched.assign(1, pollfd{wake_fd_, POLLIN, 0});
        for (const auto& connection : connections) watched.push_back({connection.fd, POLLIN, 0});
        // Bounded even when nothing is gathering, so a lost wake-up costs a second at most.
        int wait = connections.empty() ? 1000 : std::min(1000, milliseconds_until(connections.front().deadline));
        if (::poll(watched.data(), watched.size(), wait) < 0 && errno != EINTR) {
            std::lock_guard lock(mutex_);
            stopping_ = true;  // later connections are closed by add()
            break;
        }
        if (watched[0].revents & POLLIN) {
            // Reading resets the counter to 0; left alone, it would make each later poll() return
            // at once.
            std::uint64_t count = 0;
            (void)::read(wake_fd_, &count, sizeof count);
        }

        // Walked from the back so that erasing a connection keeps the earlier indexes.
        for (std::size_t i = connections.size(); i-- > 0;) {
            if (watched[i + 1].revents == 0) continue;
            Progress progress = read_available(connections[i], limits_.max_body_bytes);
            if (progress == Progress::kMore) continue;
            Gathering done = std::move(connections[i]);
            connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
            if (progress == Progress::kGone) {
                drop(done.fd);
                continue;
            }
            // Called without the mutex but on this thread, so a slow `ready` holds up every other
            // connection.
            ready_({done.fd, std::move(done.bytes), done.deadline});
        }
    }
    for (auto& connection : connections) drop(connection.fd);
    // `stopping_` is set by now, so add() queues nothing more; this closes what came in after the
    // last swap.
    std::lock_guard lock(mutex_);
    for (int fd : incoming_) drop(fd);
    incoming_.clear();
}

}  // namespace tallowbox::testhost
