#pragma once
// Starting a program directly (never through a shell or the system opener), not followed:
// posix_spawn with an argv array, /dev/null for its standard streams and no other descriptor of
// ours, and the child reaped in the background so it never lingers as a zombie. Tests swap in a
// recording fake.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/result.h"

namespace tallowbox::platform {

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts `program` with `arguments` (argv[1]...), the current working folder and environment,
    // with each "NAME=value" of `added_environment` set on top of it.
    virtual Result<void, std::error_code> start_detached(const std::filesystem::path& program,
                                                         const std::vector<std::string>& arguments,
                                                         const std::vector<std::string>& added_environment) const = 0;
};

class SpawnLauncher final : public ProcessLauncher {
public:
    Result<void, std::error_code> start_detached(const std::filesystem::path& program,
                                                 const std::vector<std::string>& arguments,
                                                 const std::vector<std::string>& added_environment) const override;
};

// The launcher the program runs with; tests swap it with ScopedPlatform.
const ProcessLauncher& process_launcher();

}  // namespace tallowbox::platform
