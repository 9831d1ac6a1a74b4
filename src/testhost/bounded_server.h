#pragma once
// The test host's HTTP server (cpp-httplib) with fixed bounds: requests are gathered by one
// polling thread (request_gatherer.h), so connections that send nothing cost no worker; a fixed
// number of worker threads answer the gathered requests; request bodies up to a limit (larger
// ones are answered 413), one request per connection, and two deadlines per connection: the
// request (head and body) must have arrived within `request_deadline` of the connection's start,
// and the answer must be written within `answer_deadline` of its first byte. The time a command
// takes in between is not bounded here. Binding to 127.0.0.1 is the caller's part.

#include <httplib.h>

#include <chrono>
#include <cstddef>

#include "ipc/request_limit.h"
#include "testhost/request_gatherer.h"

namespace tallowbox::testhost {

struct ServerLimits {
    std::size_t workers = 8;
    std::size_t max_gathering = 256;                  // connections whose request has not arrived yet
    std::size_t max_body_bytes = ipc::kRequestLimit;  // a body is one request
    std::chrono::milliseconds request_deadline{30'000};
    std::chrono::milliseconds answer_deadline{30'000};
};

class BoundedServer final : public httplib::Server {
public:
    explicit BoundedServer(ServerLimits limits);
    ~BoundedServer() override;

private:
    bool process_and_close_socket(socket_t sock) override;
    void answer(GatheredRequest request);

    ServerLimits limits_;
    httplib::ThreadPool workers_;
    RequestGatherer gatherer_;
};

}  // namespace tallowbox::testhost
