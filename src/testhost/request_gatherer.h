#pragma once
// Gathers the requests of many connections on one thread that polls them all, each within its
// own deadline, and hands a connection on only once its request has arrived: the head, and the
// body its Content-Length announces. An idle connection (a browser's preconnect) costs a
// descriptor and a few bytes until its deadline, never a worker.

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tallowbox::testhost {

struct GatheredRequest {
    int fd = -1;                                     // the connection, owned by whoever receives it
    std::string bytes;                               // everything read so far, the head first
    std::chrono::steady_clock::time_point deadline;  // for reading whatever the request still lacks
};

struct GatherLimits {
    std::size_t max_connections = 256;  // past this the oldest connection is closed
    std::size_t max_body_bytes = 0;     // a larger announced body is handed on at its head
    std::chrono::milliseconds deadline{30'000};
};

// Whether the bytes hold a whole request, or as much of one as is worth waiting for: a head too
// long, or a body announced in a way that is not gathered here (chunked, awaiting "100 Continue",
// unreadable, too large), is handed on as it is for the HTTP server to answer.
bool request_gathered(std::string_view bytes, std::size_t max_body_bytes);

class RequestGatherer {
public:
    RequestGatherer(GatherLimits limits, std::function<void(GatheredRequest)> ready);
    RequestGatherer(const RequestGatherer&) = delete;
    RequestGatherer& operator=(const RequestGatherer&) = delete;
    ~RequestGatherer();

    // Takes the connection over; `ready` is called on the gatherer's thread.
    void add(int fd);
    // Closes what is still gathering and ends the thread; later connections are closed at once.
    void stop();

private:
    void run();
    bool wake();

    GatherLimits limits_;
    std::function<void(GatheredRequest)> ready_;
    int wake_fd_ = -1;
    std::mutex mutex_;
    std::vector<int> incoming_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tallowbox::testhost
