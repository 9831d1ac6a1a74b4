#include "runtime/download/http_client.h"

#include <chrono>
#include <optional>

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "core/files/disk_full.h"
#include "core/files/file_handle.h"
#include "runtime/download/curl_library.h"
#include "runtime/endpoints.h"

namespace tallowbox::runtime {
namespace {

// Adds the extra certificate authority to the system's trust store of this connection. Set only
// on requests that found the OpenSSL functions.
CURLcode add_extra_ca(CURL*, void* ssl_ctx, void* user) {
    const auto* file = static_cast<const std::string*>(user);
    const CurlOpenSsl& ssl = *curl_openssl();
    X509_STORE* store = ssl.ssl_ctx_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
    return ssl.x509_store_load_file(store, file->c_str()) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// Where a body goes: opened only after the answer's status and length have passed. Each step
// answers the system's error, none when it went well.
class Sink {
public:
    virtual ~Sink() = default;
    virtual std::error_code open() = 0;
    virtual std::error_code write(const char* data, std::size_t size) = 0;
    virtual std::error_code close() = 0;
};

// A step that went well, or why it did not.
template <class T>
std::error_code error_of(const Result<T, std::error_code>& step) {
    return step ? std::error_code() : step.error();
}

class FileSink final : public Sink {
public:
    explicit FileSink(const std::filesystem::path& target) : target_(target) {}
    std::error_code open() override {
        auto opened = open_for_writing(target_, WriteMode::kReplaceContentNoLink);
        if (!opened) return opened.error();
        file_.emplace(std::move(opened).value());
        return {};
    }
    std::error_code write(const char* data, std::size_t size) override {
        return error_of(file_->write_all({data, size}));
    }
    std::error_code close() override { return error_of(file_->close()); }

private:
    const std::filesystem::path& target_;
    std::optional<FileHandle> file_;
};

class MemorySink final : public Sink {
public:
    explicit MemorySink(std::string& text) : text_(text) {}
    std::error_code open() override { return {}; }
    std::error_code write(const char* data, std::size_t size) override {
        text_.append(data, size);
        return {};
    }
    std::error_code close() override { return {}; }

private:
    std::string& text_;
};

// Why writing the body failed, as a caller tells the causes apart.
HttpFailure write_failure(const std::error_code& error) {
    return disk_full(error) ? HttpFailure::kDiskFull : HttpFailure::kInterrupted;
}

using StallClock = std::chrono::steady_clock;

struct Transfer {
    const CurlLibrary& curl;
    CURL* handle;
    Sink& sink;
    std::uint64_t limit;
    std::chrono::milliseconds stall_limit;
    // None until the connection is up: until then the connection time-out is the one that counts.
    std::optional<StallClock::time_point> last_arrival{};
    bool opened = false;
    bool capped = false;
    std::uint64_t bytes = 0;
    std::optional<HttpFailure> failure{};
};

bool is_error_status(long status) { return status >= 400 && status <= 599; }

// The final answer's status and announced length decide before any body byte is taken.
bool accept_headers(Transfer& t) {
    long status = 0;
    t.curl.easy_getinfo(t.handle, CURLINFO_RESPONSE_CODE, &status);
    if (is_error_status(status)) {
        t.failure = HttpFailure::kRequest;
        return false;
    }
    curl_off_t announced = -1;
    t.curl.easy_getinfo(t.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced >= 0 && static_cast<std::uint64_t>(announced) > t.limit) {
        t.failure = HttpFailure::kDeclaredTooLarge;
        return false;
    }
    return true;
}

bool open_sink(Transfer& t) {
    if (!accept_headers(t)) return false;
    if (auto error = t.sink.open()) {
        t.failure = disk_full(error) ? HttpFailure::kDiskFull : HttpFailure::kTargetOpen;
        return false;
    }
    t.opened = true;
    return true;
}

// Called per header line; the empty line ends one answer's headers. Interim answers and
// redirects that will be followed are passed over.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    t.last_arrival = StallClock::now();
    std::size_t length = size * count;
    std::string_view line(data, length);
    if (line != "\r\n" && line != "\n") return length;
    long status = 0;
    t.curl.easy_getinfo(t.handle, CURLINFO_RESPONSE_CODE, &status);
    char* redirect = nullptr;
    t.curl.easy_getinfo(t.handle, CURLINFO_REDIRECT_URL, &redirect);
    if (status < 200 || (status >= 300 && status < 400 && redirect)) return length;
    return accept_headers(t) ? length : 0;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    t.last_arrival = StallClock::now();
    std::size_t length = size * count;
    if (!t.opened && !open_sink(t)) return 0;
    const std::uint64_t cap = t.limit + 1;
    std::size_t take = length;
    if (t.bytes + take > cap) {
        take = static_cast<std::size_t>(cap - t.bytes);
        t.capped = true;
    }
    if (take > 0) {
        if (auto error = t.sink.write(data, take)) {
            t.failure = write_failure(error);
            return 0;
        }
    }
    t.bytes += take;
    return t.capped ? 0 : length;  // a short count stops the transfer at the cap
}

// Called once the connection (its TLS handshake included) is made, before the request is sent.
int on_connected(void* user, char*, char*, int, int) {
    static_cast<Transfer*>(user)->last_arrival = StallClock::now();
    return CURL_PREREQFUNC_OK;
}

// Called often while bytes arrive and about once a second while none do: ends a transfer that has
// had nothing for the stall limit, whatever it waits for (the answer, or more of the body), and
// never one that keeps moving. libcurl's own low-speed check averages over a window of seconds,
// which would add that window to every stall.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    if (!t.last_arrival || StallClock::now() - *t.last_arrival < t.stall_limit) return 0;
    if (!t.failure) t.failure = HttpFailure::kTimedOut;
    return 1;
}

struct HandleDeleter {
    const CurlLibrary* curl;
    void operator()(CURL* handle) const { curl->easy_cleanup(handle); }
};
struct HeaderListDeleter {
    const CurlLibrary* curl;
    void operator()(curl_slist* list) const { curl->slist_free_all(list); }
};

Result<std::uint64_t, HttpFailure> perform(const HttpClientOptions& options, const std::string& ca_file,
                                           const std::string& url, const std::vector<std::string>& headers, Sink& sink,
                                           std::uint64_t limit) {
    const CurlLibrary* curl = curl_library();
    if (!curl) return fail(HttpFailure::kRequest);
    std::unique_ptr<CURL, HandleDeleter> handle(curl->easy_init(), HandleDeleter{curl});
    if (!handle) return fail(HttpFailure::kRequest);
    CURL* h = handle.get();
    std::unique_ptr<curl_slist, HeaderListDeleter> header_list(nullptr, HeaderListDeleter{curl});
    for (const auto& header : headers) {
        curl_slist* extended = curl->slist_append(header_list.get(), header.c_str());
        if (!extended) return fail(HttpFailure::kRequest);
        (void)header_list.release();  // its nodes now belong to the extended list
        header_list.reset(extended);
    }

    Transfer transfer{.curl = *curl, .handle = h, .sink = sink, .limit = limit, .stall_limit = options.stall_timeout};
    curl->easy_setopt(h, CURLOPT_URL, url.c_str());
    curl->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl->easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.c_str());
    curl->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count() * 1000));
    curl->easy_setopt(h, CURLOPT_PREREQFUNCTION, on_connected);
    curl->easy_setopt(h, CURLOPT_PREREQDATA, &transfer);
    curl->easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl->easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl->easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl->easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());
    curl->easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl->easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl->easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl->easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    if (!ca_file.empty()) {
        if (!curl_openssl()) return fail(HttpFailure::kRequest);
        curl->easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, add_extra_ca);
        curl->easy_setopt(h, CURLOPT_SSL_CTX_DATA, &ca_file);
    }

    CURLcode code = curl->easy_perform(h);
    bool finished = code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.capped);
    if (!finished) {
        if (transfer.opened) (void)sink.close();
        if (transfer.failure) return fail(*transfer.failure);
        // No connection within the connection time-out: the network is as silent as in a stall.
        if (code == CURLE_OPERATION_TIMEDOUT) return fail(HttpFailure::kTimedOut);
        return fail(transfer.opened ? HttpFailure::kInterrupted : HttpFailure::kRequest);
    }
    // An answer without a body never reached the write callback.
    if (!transfer.opened && !open_sink(transfer)) return fail(*transfer.failure);
    if (auto error = sink.close()) return fail(write_failure(error));
    return transfer.bytes;
}

}  // namespace

CommandError client_unavailable(const ErrorText& text) {
    const std::string& missing = curl_library_failure();
    if (missing.empty()) return command_error(text);
    return command_error(text.code,
                         std::string(text.message) + " The system's download library is missing (" + missing + ").");
}

std::optional<HttpClient> HttpClient::build(HttpClientOptions options) {
    if (!curl_library()) return std::nullopt;
    // The connection time-out stays as it is: a test that shortens the stall limit must not make a
    // slow handshake on a busy machine look like a stall.
    options.stall_timeout = transfer_timeout(options.stall_timeout);
    std::string ca_file = current_endpoints().ca_file;
    if (!ca_file.empty()) {
        // A store of our own OpenSSL's, made, filled and freed by it alone.
        std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> probe(X509_STORE_new(), X509_STORE_free);
        if (!probe || X509_STORE_load_file(probe.get(), ca_file.c_str()) != 1) return std::nullopt;
    }
    return HttpClient(std::move(options), std::move(ca_file));
}

Result<Download, HttpFailure> HttpClient::download_to_file(const std::string& url, const std::filesystem::path& target,
                                                           std::uint64_t limit) const {
    FileSink sink(target);
    auto bytes = perform(options_, ca_file_, url, {}, sink, limit);
    if (!bytes) return fail(bytes.error());
    return Download{*bytes};
}

Result<Body, HttpFailure> HttpClient::get(const std::string& url, const std::vector<std::string>& headers,
                                          std::uint64_t limit) const {
    Body body;
    MemorySink sink(body.text);
    auto bytes = perform(options_, ca_file_, url, headers, sink, limit);
    if (!bytes) return fail(bytes.error());
    return body;
}

}  // namespace tallowbox::runtime
