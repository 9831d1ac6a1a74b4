#pragma once
// cpp-httplib's server builds two tables the first time a request needs them: the set of methods
// a request line may name, and the patterns of a Range header. The worker thread that parses such
// a request first builds them; the others find them through a guard check that Debian's
// uninstrumented library does not show to ThreadSanitizer, so while that first worker is still
// busy with its request (a handler that waits) and has taken no lock since, another worker's use
// of them looks unordered with their building. Building them once on a thread that starts the
// servers, before a server can take a connection, orders every later use after it, for the
// sanitizer as in fact.

namespace tallowbox::testhost {

// Builds the tables if no call has yet. Call before a server starts listening.
void build_request_parser_tables();

}  // namespace tallowbox::testhost
