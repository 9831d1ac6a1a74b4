#include <gtest/gtest.h>
#include <sys/stat.h>

#include <span>

#include "discovery/dotnet_attributes.h"
#include "support/allocation_count.h"
#include "support/counting_source.h"
#include "support/dotnet_image.h"
#include "support/pe_image.h"
#include "support/temp_dir.h"
#include "support/test_assemblies.h"

namespace tallowbox {
namespace {

constexpr AttributeType kPluginAttribute{"BepInEx", "BepInPlugin"};

using Arguments = std::vector<std::optional<std::string>>;

std::optional<std::vector<Arguments>> arguments_in(const std::filesystem::path& file,
                                                   AttributeType type = kPluginAttribute) {
    auto uses = read_type_attributes(file, type);
    if (!uses) return std::nullopt;
    std::vector<Arguments> arguments;
    for (auto& use : *uses) arguments.push_back(use.arguments);
    return arguments;
}

Result<std::vector<AttributeUse>, AssemblyFault> read_bytes(const std::string& bytes) {
    return read_type_attributes(MemoryByteSource(std::as_bytes(std::span(bytes.data(), bytes.size()))),
                                kPluginAttribute);
}

std::optional<std::vector<AttributeUse>> uses_in_bytes(const std::string& bytes) {
    auto uses = read_bytes(bytes);
    if (!uses) return std::nullopt;
    return std::move(*uses);
}

// Why the bytes gave no uses; nothing when they did.
std::optional<AssemblyFault> fault_of(const Result<std::vector<AttributeUse>, AssemblyFault>& read) {
    if (read) return std::nullopt;
    return read.error();
}

TEST(DotnetAttributes, ReadsTheStringArgumentsOfEveryUseOnTheAssemblysTypes) {
    struct Case {
        const char* assembly;
        std::vector<Arguments> expected;
    };
    const Case cases[] = {
        {"TwoPlugins",
         {{"com.example.trashitems", "Trash Items Mod", "1.2.10"},
          {"com.example.trashitems.extras", "Trash Extras", "0.3.0"}}},
        {"Furniture", {{"com.example.moebel", "Über Möbel", "0.2.0"}}},
        {"CreatureLevelControl", {{"org.example.creaturelevelcontrol", "Creature Level & Loot Control", "4.5.12"}}},
        // The attribute defined in the same assembly: its constructor is a method there. One of
        // the same name in another namespace is not it; a null argument reads as null.
        {"OwnAttribute", {{"com.example.own", "Own Attribute", "2.0.0"}, {"com.example.nulls", std::nullopt, "1.0.0"}}},
        // A library of hooks, and the attribute's own assembly: .NET assemblies without a use.
        {"Library", {}},
        {"BepInEx", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(arguments_in(testing::test_assembly(c.assembly)), c.expected) << c.assembly;
    }
}

TEST(DotnetAttributes, MatchesTheAttributeByNamespaceAndName) {
    EXPECT_EQ(arguments_in(testing::test_assembly("OwnAttribute"), {"Other", "BepInPlugin"}),
              (std::vector<Arguments>{{"com.example.other", "Not A Plugin", "1.0.0"}}));
    EXPECT_EQ(arguments_in(testing::test_assembly("TwoPlugins"), {"BepInEx", "BepInDependency"}),
              (std::vector<Arguments>{{"com.example.jotunn"}}));
    EXPECT_EQ(arguments_in(testing::test_assembly("TwoPlugins"), {"bepinex", "bepinplugin"}), std::vector<Arguments>{});
}

TEST(DotnetAttributes, TellsFilesThatAreNoAssemblyFromAssembliesThatCannotBeReadWhole) {
    testing::TempDir dir;
    // A DOS program: "MZ" and a header whose PE offset leads to something else.
    std::string dos(0x80, '\0');
    dos[0] = 'M';
    dos[1] = 'Z';
    dos[0x3C] = 0x40;
    const std::pair<const char*, std::string> none[] = {
        {"empty.dll", ""},
        {"ValheimRecycle.dll", "using System;\nnamespace ValheimRecycle { class Plugin { } }\n"},
        {"native.dll", testing::build_pe_image()},
        {"native32.dll", testing::build_pe_image({.pe32_plus = false})},
        {"dos.dll", dos},
    };
    for (const auto& [name, bytes] : none) {
        testing::write_file(dir / name, bytes);
        EXPECT_EQ(fault_of(read_type_attributes(dir / name, kPluginAttribute)), AssemblyFault::kNotAssembly) << name;
    }
    // Neither a folder nor a pipe is read, and the pipe's writer that never comes is not waited for.
    std::filesystem::create_directories(dir / "folder.dll");
    ASSERT_EQ(::mkfifo((dir / "pipe.dll").c_str(), 0600), 0);
    for (const char* name : {"folder.dll", "pipe.dll", "absent.dll"}) {
        EXPECT_EQ(fault_of(read_type_attributes(dir / name, kPluginAttribute)), AssemblyFault::kUnreadable) << name;
    }
}

TEST(DotnetAttributes, EveryCutShortCopyIsRefusedOrReadWithoutReadingPastItsEnd) {
    const auto whole = testing::read_file_text(testing::test_assembly("TwoPlugins"));
    const auto expected = uses_in_bytes(whole);
    ASSERT_TRUE(expected && expected->size() == 2);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        auto read = read_bytes(whole.substr(0, size));
        // What the cut leaves of a readable assembly reads the same: the end holds no metadata.
        // Refused, it may still be an assembly from "MZ" on, however short.
        if (read) {
            EXPECT_EQ(*read, expected) << size;
        } else {
            EXPECT_EQ(read.error(), size < 2 ? AssemblyFault::kNotAssembly : AssemblyFault::kUnreadable) << size;
        }
    }
    // The metadata lies in the first half, after the headers: a third of the file lacks its end.
    EXPECT_EQ(uses_in_bytes(whole.substr(0, whole.size() / 3)), std::nullopt);
}

// A constructor of a huge number of string parameters, or a value of long texts, shared by many
// attribute rows: each row would decode the whole value again and keep its own copy. The cost
// counts what the reader reads as well as what it allocates.
TEST(DotnetAttributes, ACraftedAssemblyCostsAFewTimesItsSizeWhateverItsTablesSay) {
    const std::string long_text(30'000, 'x');
    struct Case {
        const char* name;
        testing::AttributeImageOptions options;
        std::size_t uses;  // read, or refused when 0
    };
    const Case cases[] = {
        {"a plugin", {.parameters = 3, .uses = 1, .arguments = {"com.example.a", "A", "1.0.0"}}, 1},
        {"one plugin on many types", {.parameters = 3, .uses = 300, .arguments = {"com.example.a", "A", "1.0"}}, 300},
        {"a million parameters, twenty uses", {.parameters = 1'000'000, .uses = 20, .arguments = {}}, 0},
        {"sixteen thousand parameters, five hundred uses", {.parameters = 16'000, .uses = 500, .arguments = {}}, 0},
        {"a long text on four thousand types", {.parameters = 3, .uses = 4'000, .arguments = {long_text}}, 0},
    };
    for (const auto& c : cases) {
        const auto image = testing::build_attribute_assembly(c.options);
        const MemoryByteSource bytes(std::as_bytes(std::span(image.data(), image.size())));
        const testing::CountingByteSource source(bytes);
        testing::AllocationCount allocated;
        auto read = read_type_attributes(source, kPluginAttribute);
        // Every byte read from the image and every byte allocated, kept or not.
        EXPECT_LE(source.bytes_read() + allocated.bytes(), 10 * image.size() + (std::uint64_t{256} << 10)) << c.name;
        if (c.uses == 0) {
            EXPECT_EQ(fault_of(read), AssemblyFault::kUnreadable) << c.name;
        } else {
            ASSERT_TRUE(read) << c.name;
            EXPECT_EQ(read->size(), c.uses) << c.name;
            EXPECT_EQ(read->front().arguments, (Arguments{"com.example.a", "A", c.options.arguments[2]})) << c.name;
        }
    }
}

TEST(DotnetAttributes, CorruptedBytesNeverCrashTheReader) {
    const auto whole = testing::read_file_text(testing::test_assembly("TwoPlugins"));
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (char value : {'\x00', '\x7f', '\xff'}) {
            auto corrupted = whole;
            corrupted[at] = value;
            (void)uses_in_bytes(corrupted);
        }
    }
}

}  // namespace
}  // namespace tallowbox
