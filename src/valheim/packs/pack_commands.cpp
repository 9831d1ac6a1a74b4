#include "valheim/packs/pack_commands.h"

#include "core/text/folder_name_id.h"
#include "valheim/catalog/catalog_install.h"
#include "valheim/packs/pack_import.h"
#include "valheim/packs/pack_install.h"
#include "valheim/packs/pack_library.h"
#include "valheim/packs/pack_manifest.h"
#include "valheim/packs/pack_plugins.h"
#include "valheim/profiles/profile_actions.h"
#include "valheim/profiles/profile_workspace.h"
#include "valheim/valheim_storage.h"

namespace tallowbox {
namespace {

// Each body takes its folders and slots from the storage and hands the work to its module.
using namespace valheim;

Result<std::vector<PackManifest>> list_packs_command(ValheimStorage& storage) {
    return list_valheim_packs(storage.packs_dir);
}

Result<ValheimPackImportResult> import_pack_command(ValheimStorage& storage, const std::string& source_path,
                                                    const std::string& name) {
    return import_pack_folder(storage.packs_dir, source_path, name);
}

Result<std::string> prepare_profile_command(ValheimStorage& storage, const std::string& profile_id) {
    return prepare_valheim_profile(storage.profiles_dir, storage.bepinex_cache_dir, profile_id,
                                   &storage.bepinex_fetches);
}

Result<bool> profile_has_bepinex_command(ValheimStorage& storage, const std::string& profile_id) {
    return valheim_profile_has_bepinex(storage.profiles_dir, profile_id);
}

Result<void> write_profile_art_command(ValheimStorage& storage, const std::string& profile_id,
                                       const std::vector<std::uint8_t>& png_bytes) {
    return write_valheim_profile_art(storage.profiles_dir, profile_id, png_bytes);
}

Result<std::optional<std::vector<std::uint8_t>>> read_profile_art_command(ValheimStorage& storage,
                                                                          const std::string& profile_id) {
    return read_valheim_profile_art(storage.profiles_dir, profile_id);
}

Result<std::vector<PackMod>> list_profile_plugins_command(ValheimStorage& storage, const std::string& profile_id) {
    return list_valheim_profile_plugins(storage.profiles_dir, profile_id);
}

Result<void> open_profile_folder_command(ValheimStorage& storage, const std::string& profile_id) {
    return open_valheim_profile_folder(storage.profiles_dir, profile_id);
}

Result<ValheimPackInstallResult> install_pack_command(ValheimStorage& storage, const std::string& pack_id,
                                                      const std::string& profile_id) {
    // The old workspace goes once the player has the answer: a large pack is thousands of files.
    return install_pack_into_profile(storage.packs_dir, storage.profiles_dir, pack_id, profile_id,
                                     OldFolder::kRemoveLater);
}

Result<ValheimCatalogInstallResult> install_catalog_release_command(ValheimStorage& storage, std::string profile_id,
                                                                    std::string download_url,
                                                                    std::optional<std::string> content_sha256,
                                                                    std::optional<std::uint64_t> size_bytes,
                                                                    std::optional<std::string> package_slug) {
    return install_valheim_catalog_release(storage.profiles_dir, std::move(profile_id), std::move(download_url),
                                           std::move(content_sha256), size_bytes, std::move(package_slug));
}

// The slot of one library pack, by its id: an import that replaces the pack's folder waits for an
// install reading it, and the other way round, so an install copies one whole version of the pack.
// An install takes it after the profile's slot, which is the order commands taking both keep.
constexpr std::string_view kValheimPackSlot = "valheim_pack_slot";

ipc::SlotNames import_pack_slots(const ipc::Payload& args) {
    // The pack the import replaces: its id is made from the name.
    return {ipc::slot_of(kValheimPackSlot, slugify_pack_name(ipc::text_arg_or_empty(args, "name")))};
}

// The BepInEx package cache's slot: a preparation may fill the cache and copies from it, so those of
// several profiles at once download and extract a release once, and none copies a package another
// is replacing. It is one slot for the cache, since which version the cache serves is known only
// once the release channel has answered.
constexpr std::string_view kBepinexCacheSlot = "valheim_bepinex_cache_slot";

ipc::SlotNames prepare_profile_slots(const ipc::Payload& args) {
    return {ipc::slot_of(kValheimProfileSlot, ipc::text_arg_or_empty(args, "profileId"))};
}

// Named once the profile's slot is held, so that what it finds holds until the preparation ends:
// the cache's slot only for a profile without its runtime, so a preparation that has nothing to
// install, and the reads of its profile behind it, never wait for a download. The preparation
// waits for the cache from here (valheim/bepinex/bepinex_fetches.h).
ipc::SlotNames prepare_cache_slots(ValheimStorage& storage, const ipc::Payload& args) {
    const std::string profile_id = ipc::text_arg_or_empty(args, "profileId");
    // A refused id waits for nothing: the body answers the refusal.
    if (!is_profile_id(profile_id) || has_bepinex_core(storage.profiles_dir / profile_id)) return {};
    storage.bepinex_fetches.begin_wait(profile_id);
    return {std::string(kBepinexCacheSlot)};
}

ipc::SlotNames install_pack_slots(const ipc::Payload& args) {
    return {ipc::slot_of(kValheimProfileSlot, ipc::text_arg_or_empty(args, "profileId")),
            ipc::slot_of(kValheimPackSlot, ipc::text_arg_or_empty(args, "packId"))};
}

}  // namespace

std::vector<ipc::CommandRow> valheim_pack_commands() {
    // Those that write a profile's workspace, creating folders included, take its slot.
    auto own = [](ipc::CommandRow row) {
        return ipc::waits_for_each(kValheimProfileSlot, "profileId", std::move(row));
    };
    return {
        ipc::sync_command<&list_packs_command>("list_valheim_packs"),
        ipc::waits_as(&import_pack_slots,
                      ipc::sync_command<&import_pack_command>("import_valheim_pack", {"sourcePath", "name"})),
        ipc::waits_as(&prepare_profile_slots, &prepare_cache_slots,
                      ipc::async_blocking_command<&prepare_profile_command>(
                          "prepare_valheim_profile", {"profileId"},
                          {"RUNTIME_DOWNLOAD", "The BepInEx install task stopped unexpectedly."})),
        own(ipc::sync_command<&profile_has_bepinex_command>("valheim_profile_has_bepinex", {"profileId"})),
        own(ipc::sync_command<&write_profile_art_command>("write_valheim_profile_art", {"profileId", "pngBytes"})),
        ipc::sync_command<&read_profile_art_command>("read_valheim_profile_art", {"profileId"}),
        ipc::sync_command<&list_profile_plugins_command>("list_valheim_profile_plugins", {"profileId"}),
        own(ipc::sync_command<&open_profile_folder_command>("open_valheim_profile_folder", {"profileId"})),
        ipc::waits_as(&install_pack_slots,
                      ipc::sync_command<&install_pack_command>("install_valheim_pack", {"packId", "profileId"})),
        own(ipc::sync_command<&install_catalog_release_command>(
            "install_valheim_catalog_release",
            {"profileId", "downloadUrl", "contentSha256", "sizeBytes", "packageSlug"})),
    };
}

}  // namespace tallowbox
