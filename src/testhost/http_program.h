#pragma once
// The test host's HTTP mode is a program of its own, tallowbox-testhost-http beside this one:
// cpp-httplib brings OpenSSL and Brotli with it and initialises OpenSSL as it loads, which was a
// large part of the start of a test host that answers one line of standard input and exits.
// `tallowbox-testhost --serve ...` becomes that program in the same process.

namespace tallowbox::testhost {

inline constexpr const char* kHttpProgramName = "tallowbox-testhost-http";

// Replaces this process with the HTTP program, given the same arguments; returns only when it
// cannot, with the exit code to end with.
int exec_http_program(char** argv);

}  // namespace tallowbox::testhost
