#include "valheim/packs/pack_plugin_record.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/test_assemblies.h"
#include "valheim/packs/pack_fixture.h"
#include "valheim/packs/pack_import.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tallowbox::testing::read_file_text;
using tallowbox::testing::write_file;

void place(std::string_view assembly, const fs::path& target, std::size_t size = std::string::npos) {
    write_file(target, read_file_text(testing::test_assembly(assembly)).substr(0, size));
}

// Every plugin name the listing gives, in order; "?" for a mod whose plugins could not be read.
std::vector<std::string> plugin_names(const fs::path& pack, std::chrono::system_clock::time_point now) {
    auto mods = list_library_pack_plugins(pack, RecentFiles::kLeftOut, now);
    EXPECT_TRUE(mods.ok());
    std::vector<std::string> names;
    for (const auto& mod : *mods) {
        if (!mod.plugins) names.push_back("?");
        for (const auto& plugin : mod.plugins.value_or(std::vector<PackPlugin>{})) names.push_back(plugin.name);
    }
    return names;
}

void replace_in_file(const fs::path& file, std::string_view from, std::string_view to) {
    auto text = read_file_text(file);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    write_file(file, text.replace(at, from.size(), to));
}

// Later than any time stamp a test leaves: every file counts as standing still.
std::chrono::system_clock::time_point settled() { return std::chrono::system_clock::now() + 1h; }

TEST(PackPluginRecord, AnAssemblyIsReadOnceUntilItsFileChanges) {
    testing::TempDir dir;
    const auto pack = dir / "pack";
    place("Jotunn", pack / "plugins/Jotunn.dll");
    place("SpeedyPaths", pack / "plugins/Speedy/SpeedyPaths.dll");
    write_file(pack / "plugins/Empty.dll", "");
    EXPECT_EQ(plugin_names(pack, settled()), (std::vector<std::string>{"Jotunn", "SpeedyPaths"}));

    // What the record says is what the next listing gives: the files are not read again.
    const auto record = pack / kPluginRecordFileName;
    replace_in_file(record, R"("SpeedyPaths",")", R"("Recorded Paths",")");
    EXPECT_EQ(plugin_names(pack, settled()), (std::vector<std::string>{"Jotunn", "Recorded Paths"}));

    // A file written again, or another file in its place, is read afresh.
    place("SimpleElevators", pack / "plugins/Speedy/SpeedyPaths.dll");
    EXPECT_EQ(plugin_names(pack, settled()), (std::vector<std::string>{"Jotunn", "Simple Elevators"}));
    fs::rename(pack / "plugins/Jotunn.dll", dir / "Jotunn.dll");
    place("Furniture", pack / "plugins/Jotunn.dll");
    EXPECT_EQ(plugin_names(pack, settled()), (std::vector<std::string>{"\xC3\x9C"
                                                                       "ber M\xC3\xB6"
                                                                       "bel",
                                                                       "Simple Elevators"}));
}

TEST(PackPluginRecord, HoldsOnlyWholeReadingsOfFilesThatStoodStillAndIsWrittenWhenItChanges) {
    testing::TempDir dir;
    const auto pack = dir / "pack";
    const auto record = pack / kPluginRecordFileName;
    place("Jotunn", pack / "plugins/Jotunn.dll");
    place("Jotunn", pack / "plugins/Cut.dll", 1000);

    // Files changed a moment ago could change again within the same time stamp.
    EXPECT_EQ(plugin_names(pack, std::chrono::system_clock::now()), (std::vector<std::string>{"?", "Jotunn"}));
    EXPECT_FALSE(fs::exists(record));

    // A reading cut short is not kept: the file may still be whole one day.
    EXPECT_EQ(plugin_names(pack, settled()), (std::vector<std::string>{"?", "Jotunn"}));
    ASSERT_TRUE(fs::exists(record));
    EXPECT_EQ(read_file_text(record).find("Cut.dll"), std::string::npos);

    const auto written = fs::last_write_time(record) - 1h;
    fs::last_write_time(record, written);
    EXPECT_EQ(plugin_names(pack, settled()), (std::vector<std::string>{"?", "Jotunn"}));
    EXPECT_EQ(fs::last_write_time(record), written);

    // A record that is no record, one of other reading rules or of the older layout, or one whose
    // entries are not whole, is read as empty and replaced.
    const char* const not_records[] = {
        "{",
        R"({"readingRules":0,"assemblies":[]})",
        R"({"readingRules":1,"assemblies":[{"path":"Jotunn.dll","inode":1,"size":2,"modified":3,"changed":4,"plugins":[]}]})",
        R"({"readingRules":2,"assemblies":[["Jotunn.dll",1,2,3,4,[]]]})",
        R"({"readingRules":3,"assemblies":[["Jotunn.dll",1,2,3,4,["guid","name"]]]})",
        R"({"readingRules":3,"assemblies":[["Jotunn.dll",1,2,3]]})",
    };
    for (const char* text : not_records) {
        write_file(record, text);
        EXPECT_EQ(plugin_names(pack, settled()), (std::vector<std::string>{"?", "Jotunn"})) << text;
        EXPECT_NE(read_file_text(record).find("Jotunn.dll"), std::string::npos) << text;
    }
    // A file gone leaves the record.
    fs::remove(pack / "plugins/Jotunn.dll");
    EXPECT_EQ(plugin_names(pack, settled()), (std::vector<std::string>{"?"}));
    EXPECT_EQ(read_file_text(record).find("Jotunn.dll"), std::string::npos);
}

TEST(PackPluginRecord, AnImportRecordsItsReadingsForTheNextListing) {
    testing::TempDir dir;
    const auto source = dir / "source";
    testing_packs::make_bepinex_source(source);
    place("Jotunn", source / "BepInEx/plugins/Jotunn/Jotunn.dll");
    const auto library = dir / "packs";
    ASSERT_TRUE(import_pack_folder(library, source.string(), "Pack").ok());

    // Its files were written a moment ago, yet the import read them where nobody else writes: the
    // listing right after it takes what the import recorded, and reads a file changed since.
    const auto pack = library / "pack";
    replace_in_file(pack / kPluginRecordFileName, R"("Jotunn",")", R"("Recorded Jotunn",")");
    EXPECT_EQ(plugin_names(pack, std::chrono::system_clock::now()), (std::vector<std::string>{"Recorded Jotunn"}));
    place("SpeedyPaths", pack / "plugins/Jotunn/Jotunn.dll");
    EXPECT_EQ(plugin_names(pack, std::chrono::system_clock::now()), (std::vector<std::string>{"SpeedyPaths"}));
}

}  // namespace
}  // namespace tallowbox::valheim
