#include "json/simdjson_library.h"

#include <simdjson.h>

#include <cstdlib>

#include "core/loaded_library.h"

namespace tallowbox::json {
namespace {

// The name Debian's libsimdjson14 installs the library under, and the one function of it that
// its header leaves to the library.
constexpr const char* kLibraryName = "libsimdjson.so.14";
constexpr const char* kActiveImplementation = "_ZN8simdjson25get_active_implementationEv";

using ActiveImplementation = simdjson::internal::atomic_ptr<const simdjson::implementation>& (*)();

ActiveImplementation load() {
    ActiveImplementation function = nullptr;
    void* library = load_library(kLibraryName);
    return library && find_function(library, kActiveImplementation, function) ? function : nullptr;
}

ActiveImplementation active_implementation() {
    static const ActiveImplementation function = load();
    return function;
}

}  // namespace

bool simdjson_loaded() { return active_implementation() != nullptr; }

}  // namespace tallowbox::json

// Reached only through a parser, which callers make parse only once simdjson_loaded() said yes.
simdjson::internal::atomic_ptr<const simdjson::implementation>& simdjson::get_active_implementation() {
    const auto function = tallowbox::json::active_implementation();
    if (function == nullptr) std::abort();
    return function();
}
