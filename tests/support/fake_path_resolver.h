#pragma once
// Data and log folders chosen by the test; either can be made unresolvable.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/path_resolver.h"

namespace tallowbox::testing {

class FakePathResolver final : public platform::PathResolver {
public:
    std::optional<std::filesystem::path> data_dir;  // empty: resolving fails
    std::optional<std::filesystem::path> log_dir;

    Result<std::filesystem::path, std::string> app_data_dir() const override {
        if (!data_dir) return fail(std::string("no data folder"));
        return *data_dir;
    }
    Result<std::filesystem::path, std::string> app_log_dir() const override {
        if (!log_dir) return fail(std::string("no log folder"));
        return *log_dir;
    }
};

}  // namespace tallowbox::testing
