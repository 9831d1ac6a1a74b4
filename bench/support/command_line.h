#pragma once
// The whole command path as the test host runs it, inside the benchmark's process: one request
// line in, through the application's command table, permission check and dispatcher, and its
// answer line out, so a benchmark times the answer's JSON with the work.

#include <filesystem>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "app/app_command_table.h"
#include "app/page_permissions.h"
#include "app/app_storage.h"
#include "core/allocator_tuning.h"
#include "ipc/command_host.h"
#include "ipc/line_protocol.h"
#include "support/fake_path_resolver.h"

namespace bench {

// Takes the answer bytes as an output pipe would and keeps only the line's start.
class AnswerSink final : public std::streambuf {
public:
    std::size_t bytes = 0;
    std::string start;

protected:
    std::streamsize xsputn(const char* data, std::streamsize n) override {
        if (start.size() < 64)
            start.append(data, std::min<std::size_t>(64 - start.size(), static_cast<std::size_t>(n)));
        bytes += static_cast<std::size_t>(n);
        return n;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        char one = traits_type::to_char_type(c);
        xsputn(&one, 1);
        return c;
    }
};

class CommandLine {
public:
    // The data folder is the benchmark's; `storage()` gives its derived folders.
    explicit CommandLine(const std::filesystem::path& data_dir) : storage_(tallowbox::make_app_storage(data_dir)) {
        tallowbox::reuse_large_blocks();  // as app_setup does in the programs
        paths_.data_dir = data_dir;
        paths_.log_dir = data_dir / "logs";
        host_ = std::make_unique<tallowbox::ipc::CommandHost>(
            tallowbox::app_command_table(), tallowbox::page_permissions(), paths_, tallowbox::storage_parts(*storage_));
    }

    tallowbox::AppStorage& storage() { return *storage_; }

    // The answer line's size in bytes; 0 unless it was an "ok" answer.
    std::size_t answer(const std::string& request_line) {
        std::istringstream in(request_line);
        AnswerSink sink;
        std::ostream out(&sink);
        tallowbox::ipc::serve_lines(in, out, *host_);
        return sink.start.find("\"ok\":") == std::string::npos ? 0 : sink.bytes;
    }

private:
    tallowbox::testing::FakePathResolver paths_;
    std::unique_ptr<tallowbox::AppStorage> storage_;
    std::unique_ptr<tallowbox::ipc::CommandHost> host_;
};

}  // namespace bench
