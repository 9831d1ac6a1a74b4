/*
 * Decides whether this process is the first copy or a later one, using a Unix socket in a folder
 * private to the user. claim_single_instance prepares the folder, takes a file lock, and tries to
 * connect: success means another copy listens, failure means this process replaces the socket and
 * listens itself. The resulting InstanceClaim owns the listening descriptor, and accept_handover
 * then takes later starts from it one by one. No bytes are exchanged; the connection itself is the
 * message.
 */
#include "platform/single_instance.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tallowbox::platform {
namespace {

// Reads errno, so call it right after the step that failed, before anything else can change it.
std::string system_error(std::string_view what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// Owns one descriptor and closes it on every return path; -1 means it holds none.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The folder must be ours alone: a real folder (not a link), owned by this user, mode 0700.
Result<void, std::string> make_private_folder(const std::filesystem::path& folder) {
    // An existing folder is accepted here and judged by the checks below. Only the last level is
    // created, so the parent must already exist.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(system_error("cannot create", folder));
    struct stat info {};
    // lstat describes a link itself rather than its target, so a link fails the folder test below.
    if (::lstat(folder.c_str(), &info) != 0) return fail(system_error("cannot inspect", folder));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        return fail(folder.string() + " is not a folder of this user");
    }
    // Tightens a folder that was there with wider rights, for example 0755.
    if ((info.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        return fail(system_error("cannot restrict", folder));
    }
    return {};
}

Result<sockaddr_un, std::string> socket_address(const std::filesystem::path& socket_path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = socket_path.native();
    // The terminating NUL must fit too: with Linux's 108-byte sun_path, the longest path is 107
    // bytes.
    if (text.size() >= sizeof address.sun_path) return fail("socket path too long: " + text);
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

bool connect_to(const sockaddr_un& address) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return false;
    // The descriptor closes on return, yet the connection stays queued at the listener and can
    // still be accepted. A missing socket file and one nobody listens on both give false.
    return ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

std::filesystem::path single_instance_socket_path(const Env& env, std::string_view identifier) {
    const auto runtime_dir = env.get("XDG_RUNTIME_DIR");
    if (runtime_dir && std::filesystem::path(*runtime_dir).is_absolute()) {
        return std::filesystem::path(*runtime_dir) / identifier / "instance.sock";
    }
    return std::filesystem::path("/tmp") / (std::string(identifier) + "-" + std::to_string(::geteuid())) /
           "instance.sock";
}

InstanceClaim::~InstanceClaim() {
    if (listen_fd_ >= 0) ::close(listen_fd_);
}

// The source is left with -1, so just one of the two destructors closes the socket.
InstanceClaim::InstanceClaim(InstanceClaim&& other) noexcept
    : listen_fd_(std::exchange(other.listen_fd_, -1)), handed_over_(other.handed_over_) {}

InstanceClaim& InstanceClaim::operator=(InstanceClaim&& other) noexcept {
    // Without this test a self-move would close the very socket it is meant to keep.
    if (this != &other) {
        if (listen_fd_ >= 0) ::close(listen_fd_);
        listen_fd_ = std::exchange(other.listen_fd_, -1);
        handed_over_ = other.handed_over_;
    }
    return *this;
}

bool InstanceClaim::accept_handover() const {
    // The listener is non-blocking, so with nobody waiting this fails at once instead of stalling
    // the caller.
    Fd peer(::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC));
    if (peer.get() < 0) return false;
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The kernel recorded these credentials when the peer connected, so they hold even if that
    // process has already ended.
    if (::getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return credentials.uid == ::geteuid();
}

Result<InstanceClaim, std::string> claim_single_instance(const std::filesystem::path& socket_path) {
    if (auto folder = make_private_folder(socket_path.parent_path()); !folder) return fail(folder.error());
    auto address = socket_address(socket_path);
    if (!address) return fail(address.error());

    // Two copies starting together must not both replace a stale socket: the claim is made under
    // a lock beside it.
    const auto lock_path = socket_path.parent_path() / "instance.lock";
    Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() < 0) return fail(system_error("cannot open", lock_path));
    // Waits for a copy that is mid-claim. The lock lasts until `lock` closes on return, after
    // listen(), so the waiting copy then finds a listener to connect to.
    if (::flock(lock.get(), LOCK_EX) != 0) return fail(system_error("cannot lock", lock_path));

    InstanceClaim claim;
    if (connect_to(*address)) {
        claim.handed_over_ = true;
        return claim;
    }
    // Nobody listens: whatever is left at the path belongs to a copy that has ended.
    if (::unlink(socket_path.c_str()) != 0 && errno != ENOENT) return fail(system_error("cannot replace", socket_path));
    Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.get() < 0) return fail(system_error("cannot create a socket for", socket_path));
    // bind refuses a path that already exists, which is why the old socket had to be unlinked
    // first.
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        return fail(system_error("cannot bind", socket_path));
    }
    if (::listen(listener.get(), 8) != 0) return fail(system_error("cannot listen on", socket_path));
    // Ownership moves to the claim; otherwise the listener would be closed on return.
    claim.listen_fd_ = listener.release();
    return claim;
}

}  // namespace tallowbox::platform
