#pragma once
// The .NET assemblies the build compiles from tests/assemblies: a stand-in BepInEx.dll, plugins
// and libraries.

#include <filesystem>
#include <string>
#include <string_view>

namespace tallowbox::testing {

inline std::filesystem::path test_assembly(std::string_view name) {
    return std::filesystem::path(TALLOWBOX_TEST_ASSEMBLIES) / (std::string(name) + ".dll");
}

}  // namespace tallowbox::testing
