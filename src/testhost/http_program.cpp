/*
 * Finds the running executable's folder through /proc/self/exe and replaces the process image with
 * the HTTP program expected there.
 */
#include "testhost/http_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace tallowbox::testhost {

int exec_http_program(char** argv) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::cerr << "cannot find this program's folder: " << error.message() << '\n';
        return 1;
    }
    const auto program = self.parent_path() / kHttpProgramName;
    ::execv(program.c_str(), argv);
    // A successful execv never returns, so reaching this line means it failed and errno says why.
    std::cerr << "cannot start " << program.string() << ": " << std::strerror(errno) << '\n';
    return 1;
}

}  // namespace tallowbox::testhost
