#pragma once
// simdjson, loaded when the first document is parsed with it rather than with the program: a
// process that never checks a state save or reads a pack's plugin record (the test host
// answering one command) does not load it, nor the C++ runtime it needs.
//
// Everything of simdjson a parser uses is compiled in from its header but the choice of the
// implementation for this processor, which the library gives; simdjson_library.cpp defines that
// one entry point to take it from the library once loaded.

namespace tallowbox::json {

// Whether the library is loaded (loading it on the first call). Check it before making a
// simdjson parser parse or allocate: without the library there is nothing to parse with, and
// the callers then take their slower path.
bool simdjson_loaded();

}  // namespace tallowbox::json
