#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "support/kenshi_fixture.h"
#include "kenshi/mods/pack_apply.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using tallowbox::testing::make_kenshi_mod;
using tallowbox::testing::read_file_text;
using tallowbox::testing::write_file;

struct PackFixture : tallowbox::testing::KenshiWorld {
    fs::path pack = dir / "pack";

    PackFixture() {
        make_kenshi_mod(pack, "Zed", {"z.mod"});
        make_kenshi_mod(pack / "mods", "alpha", {"a.mod"});
        write_file(profiles / "p1" / "mods.cfg", "before.mod\n");
    }
    Result<KenshiPackApplyResult> apply() { return apply_kenshi_pack_folder(profiles, backups, "p1", game, pack); }
    std::vector<std::string> installed_names(const KenshiPackApplyResult& result) {
        std::vector<std::string> names;
        for (const auto& folder : result.installed) names.push_back(folder.folder_name);
        return names;
    }
};

TEST(KenshiPackApply, WithoutALoadOrderFileTheFoldersDecideTheOrder) {
    PackFixture f;
    auto applied = f.apply();
    ASSERT_TRUE(applied) << applied.error().message;
    EXPECT_EQ(f.installed_names(*applied), (std::vector<std::string>{"alpha", "Zed"}));
    EXPECT_EQ(applied->load_order, (std::vector<std::string>{"a.mod", "z.mod"}));
    EXPECT_EQ(applied->load_order_source, "discovered");
    EXPECT_TRUE(applied->missing_modules.empty());
    EXPECT_EQ(applied->pack_path, f.pack.string());
    EXPECT_EQ(read_file_text(f.profiles / "p1" / "mods.cfg"), "a.mod\nz.mod\n");
    EXPECT_TRUE(fs::is_regular_file(f.game / "mods" / "alpha" / "a.mod"));
    EXPECT_TRUE(fs::is_regular_file(f.game / "mods" / "Zed" / "z.mod"));
}

TEST(KenshiPackApply, ThePacksModsCfgDecidesOverLoadorderTxt) {
    PackFixture f;
    write_file(f.pack / "mods.cfg", "# order\nz.mod\r\n\nc.mod\na.mod\n");
    write_file(f.pack / "loadorder.txt", "a.mod\n");
    auto applied = f.apply();
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->load_order, (std::vector<std::string>{"z.mod", "c.mod", "a.mod"}));
    EXPECT_EQ(applied->missing_modules, std::vector<std::string>{"c.mod"});
    EXPECT_EQ(applied->load_order_source, "mods.cfg");
    EXPECT_EQ(applied->mods_cfg.text, "z.mod\nc.mod\na.mod\n");

    fs::remove(f.pack / "mods.cfg");
    applied = f.apply();
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->load_order_source, "loadorder.txt");
    EXPECT_EQ(applied->load_order, std::vector<std::string>{"a.mod"});
}

TEST(KenshiPackApply, ABadLoadOrderFileFailsAfterTheInstallsAndKeepsTheProfile) {
    struct Case {
        std::string text;
        std::string code;
    };
    const Case cases[] = {{"# only\n\n", "PACK_LOAD_ORDER_EMPTY"},
                          {"mods/a.mod\n", "MOD_MODULE_INVALID"},
                          {"\xff\n", "PACK_LOAD_ORDER_READ"}};
    for (const auto& c : cases) {
        PackFixture f;
        write_file(f.pack / "mods.cfg", c.text);
        auto applied = f.apply();
        ASSERT_FALSE(applied) << c.code;
        EXPECT_EQ(applied.error().code, c.code);
        EXPECT_TRUE(fs::exists(f.game / "mods" / "Zed" / "z.mod"));
        EXPECT_EQ(read_file_text(f.profiles / "p1" / "mods.cfg"), "before.mod\n");
    }
}

TEST(KenshiPackApply, NothingIsInstalledWhenThePackHasNoModsOrHoldsTheRuntime) {
    {
        PackFixture f;
        make_kenshi_mod(f.pack, "RE_Kenshi", {"x.mod"});
        auto applied = f.apply();
        ASSERT_FALSE(applied);
        EXPECT_EQ(applied.error().code, "RUNTIME_NOT_MOD");
        EXPECT_TRUE(fs::is_empty(f.game / "mods"));
    }
    PackFixture f;
    fs::remove_all(f.pack);
    make_kenshi_mod(f.pack, "Docs", {"readme.txt"});
    make_kenshi_mod(f.pack, "mods", {"loose.mod"});
    auto applied = f.apply();
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().code, "PACK_MODS_MISSING");
    EXPECT_EQ(applied.error().message,
              "That pack has no mod subfolders with .mod files. Put each mod in its own folder inside the pack (or "
              "under a mods subfolder).");

    auto not_folder = apply_kenshi_pack_folder(f.profiles, f.backups, "p1", f.game, f.dir / "missing");
    ASSERT_FALSE(not_folder);
    EXPECT_EQ(not_folder.error().code, "PACK_SOURCE_INVALID");
}

TEST(KenshiPackApply, AModuleTwoFoldersProvideIsListedOnce) {
    PackFixture f;
    make_kenshi_mod(f.pack, "Beta", {"X.mod", "b.mod"});
    make_kenshi_mod(f.pack, "Gamma", {"x.MOD"});
    auto applied = f.apply();
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->load_order, (std::vector<std::string>{"a.mod", "b.mod", "X.mod", "z.mod"}));
}

TEST(KenshiPackApply, AnUnlistablePackNamesTheCause) {
    PackFixture f;
    ScopedFsFault fault(FsStep::kList, f.pack, std::errc::permission_denied);
    auto applied = f.apply();
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().code, "PERMISSION_FAILURE");
    EXPECT_EQ(applied.error().message, "Tallowbox does not have permission to read that pack folder.");
}

}  // namespace
}  // namespace tallowbox::kenshi
