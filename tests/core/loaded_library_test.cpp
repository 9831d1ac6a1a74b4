#include "core/loaded_library.h"

#include <gtest/gtest.h>

namespace tallowbox {
namespace {

// A library that cannot be loaded, or lacks a function the program calls, is named in the error.
TEST(LoadedLibrary, AFailureNamesTheLibraryAndTheMissingFunction) {
    EXPECT_EQ(load_library("libtallowbox-missing.so.0"), nullptr);
    const std::string missing = load_failure("libtallowbox-missing.so.0");
    EXPECT_TRUE(missing.starts_with("cannot load libtallowbox-missing.so.0: ")) << missing;

    void* libc = load_library("libc.so.6");
    ASSERT_NE(libc, nullptr);
    void (*function)() = nullptr;
    EXPECT_FALSE(find_function(libc, "tallowbox_no_such_function", function));
    const std::string lacking = load_failure("libc.so.6");
    EXPECT_TRUE(lacking.starts_with("cannot load libc.so.6: ")) << lacking;
    EXPECT_NE(lacking.find("tallowbox_no_such_function"), std::string::npos) << lacking;
    EXPECT_TRUE(find_function(libc, "getpid", function));
}

}  // namespace
}  // namespace tallowbox
