#include <gtest/gtest.h>

#include <span>

#include "discovery/dotnet_attributes.h"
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

std::optional<std::vector<AttributeUse>> uses_in_bytes(const std::string& bytes) {
    return read_type_attributes(MemoryByteSource(std::as_bytes(std::span(bytes.data(), bytes.size()))),
                                kPluginAttribute);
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

TEST(DotnetAttributes, AnythingButAReadableAssemblyGivesNothing) {
    testing::TempDir dir;
    testing::write_file(dir / "native.dll", testing::build_pe_image());
    testing::write_file(dir / "text.dll", "not an assembly");
    std::filesystem::create_directories(dir / "folder.dll");
    for (const char* name : {"native.dll", "text.dll", "folder.dll", "absent.dll"}) {
        EXPECT_EQ(read_type_attributes(dir / name, kPluginAttribute), std::nullopt) << name;
    }
}

TEST(DotnetAttributes, EveryCutShortCopyIsRefusedOrReadWithoutReadingPastItsEnd) {
    const auto whole = testing::read_file_text(testing::test_assembly("TwoPlugins"));
    const auto expected = uses_in_bytes(whole);
    ASSERT_TRUE(expected && expected->size() == 2);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        auto uses = uses_in_bytes(whole.substr(0, size));
        // What the cut leaves of a readable assembly reads the same: the end holds no metadata.
        if (uses) {
            EXPECT_EQ(uses, expected) << size;
        }
    }
    // The metadata lies in the first half, after the headers: a third of the file lacks its end.
    EXPECT_EQ(uses_in_bytes(whole.substr(0, whole.size() / 3)), std::nullopt);
}

TEST(DotnetAttributes, OnlyFilesThatCanBeNoAssemblyAreToldApartFromOnesCutShort) {
    testing::TempDir dir;
    const auto assembly = testing::read_file_text(testing::test_assembly("TwoPlugins"));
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
        EXPECT_TRUE(is_not_dotnet_assembly(dir / name)) << name;
    }
    EXPECT_FALSE(is_not_dotnet_assembly(testing::test_assembly("TwoPlugins")));
    EXPECT_FALSE(is_not_dotnet_assembly(dir / "absent.dll"));
    // However short the cut, what is left of an assembly may still be one.
    for (std::size_t size = 2; size < assembly.size(); ++size) {
        const auto cut = assembly.substr(0, size);
        ASSERT_FALSE(is_not_dotnet_assembly(MemoryByteSource(std::as_bytes(std::span(cut.data(), cut.size())))))
            << size;
    }
}

TEST(DotnetAttributes, CorruptedBytesNeverCrashTheReader) {
    const auto whole = testing::read_file_text(testing::test_assembly("TwoPlugins"));
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (char value : {'\x00', '\x7f', '\xff'}) {
            auto corrupted = whole;
            corrupted[at] = value;
            (void)uses_in_bytes(corrupted);
            (void)is_not_dotnet_assembly(
                MemoryByteSource(std::as_bytes(std::span(corrupted.data(), corrupted.size()))));
        }
    }
}

}  // namespace
}  // namespace tallowbox
