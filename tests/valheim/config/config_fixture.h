/*
 * Lays out one profile, p1, below a temporary folder, so a test can put files in place, call the
 * code under test with profiles and "p1", and compare the bytes left on disk.
 */
#pragma once
// A profiles folder with one profile whose configuration files and pack baselines tests write.

#include <filesystem>
#include <string>

#include "core/hashing.h"
#include "support/temp_dir.h"

namespace tallowbox::valheim::testing_config {

struct ConfigProfile {
    // Must stay the first member: the paths below are built from it, one after another, in
    // declaration order.
    tallowbox::testing::TempDir dir;
    std::filesystem::path profiles = dir / "profiles";
    std::filesystem::path workspace = profiles / "p1";
    std::filesystem::path config = workspace / "BepInEx/config";
    std::filesystem::path baseline = workspace / "pack-baseline/config";

    void put_config(const std::string& name, const std::string& bytes) const {
        tallowbox::testing::write_file(config / name, bytes);
    }
    void put_baseline(const std::string& name, const std::string& bytes) const {
        tallowbox::testing::write_file(baseline / name, bytes);
    }
    std::string config_text(const std::string& name) const { return tallowbox::testing::read_file_text(config / name); }
    static std::string hash(const std::string& bytes) { return sha256_hex(bytes); }
};

}  // namespace tallowbox::valheim::testing_config
