#pragma once
// One running copy per user. The first start listens on a Unix socket in a private folder
// (mode 0700) under $XDG_RUNTIME_DIR; a later start connects to it, which is the whole hand-over,
// and ends. Only a peer of the same user counts.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/env.h"

namespace tallowbox::platform {

// $XDG_RUNTIME_DIR/<identifier>/instance.sock, or /tmp/<identifier>-<uid>/instance.sock when the
// variable is unset or not absolute.
std::filesystem::path single_instance_socket_path(const Env& env, std::string_view identifier);

class InstanceClaim {
public:
    InstanceClaim() = default;
    ~InstanceClaim();
    InstanceClaim(InstanceClaim&& other) noexcept;
    InstanceClaim& operator=(InstanceClaim&& other) noexcept;

    // True when another copy was running and has been told about this start.
    bool handed_over() const { return handed_over_; }
    // The listening socket of the first copy (non-blocking); -1 after a hand-over.
    int listen_fd() const { return listen_fd_; }

    // Accepts one waiting connection. True when it came from a copy of the same user; false when
    // none was waiting or the peer is someone else.
    bool accept_handover() const;

private:
    friend Result<InstanceClaim, std::string> claim_single_instance(const std::filesystem::path& socket_path);
    int listen_fd_ = -1;
    bool handed_over_ = false;
};

// Creates the private folder, then either hands over to a listening copy or becomes the one that
// listens. A socket left by a copy that died is replaced.
Result<InstanceClaim, std::string> claim_single_instance(const std::filesystem::path& socket_path);

}  // namespace tallowbox::platform
