#pragma once
// The RE_Kenshi release catalog: its records, the catalog file <cache>/catalog-v1.json, and
// the cache state of each release, derived from the package cache on every read and write.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "json/json.h"

namespace tallowbox {

enum class CacheState { kAvailable, kNotCached };
constexpr std::array<std::string_view, 2> json_wire_names(json::Is<CacheState>) { return {"available", "not-cached"}; }

}  // namespace tallowbox

namespace tallowbox::kenshi {

inline constexpr std::uint64_t kRuntimeCatalogLimit = 4'194'304;  // 4 MiB
inline constexpr std::string_view kRuntimeCatalogFile = "catalog-v1.json";

struct RuntimeAsset {
    std::string name;
    std::string downloadUrl;
    std::uint64_t size = 0;
    std::string sha256;
};

struct RuntimeRelease {
    std::string version;
    std::string tagName;
    std::string publishedAt;
    std::string pageUrl;
    bool prerelease = false;
    std::vector<std::string> supportedGameVersions;
    RuntimeAsset asset;
    CacheState cacheState = CacheState::kNotCached;
    std::optional<std::string> cachedAt;  // only with cacheState available
};

struct RuntimeCatalog {
    std::uint32_t schemaVersion = 1;
    std::string source;
    std::string refreshedAt;
    std::vector<RuntimeRelease> releases;
};

constexpr auto json_record(json::Is<RuntimeAsset>) {
    return json::record<RuntimeAsset>(
        "RuntimeAsset", json::UnknownKeys::Ignore, json::field("name", &RuntimeAsset::name),
        json::field("downloadUrl", &RuntimeAsset::downloadUrl), json::field("size", &RuntimeAsset::size),
        json::field("sha256", &RuntimeAsset::sha256));
}

constexpr auto json_record(json::Is<RuntimeRelease>) {
    return json::record<RuntimeRelease>(
        "RuntimeRelease", json::UnknownKeys::Ignore, json::field("version", &RuntimeRelease::version),
        json::field("tagName", &RuntimeRelease::tagName), json::field("publishedAt", &RuntimeRelease::publishedAt),
        json::field("pageUrl", &RuntimeRelease::pageUrl), json::field("prerelease", &RuntimeRelease::prerelease),
        json::field("supportedGameVersions", &RuntimeRelease::supportedGameVersions),
        json::field("asset", &RuntimeRelease::asset), json::field("cacheState", &RuntimeRelease::cacheState),
        json::field("cachedAt", &RuntimeRelease::cachedAt));
}

constexpr auto json_record(json::Is<RuntimeCatalog>) {
    return json::record<RuntimeCatalog>(
        "RuntimeCatalog", json::UnknownKeys::Ignore, json::field("schemaVersion", &RuntimeCatalog::schemaVersion),
        json::field("source", &RuntimeCatalog::source), json::field("refreshedAt", &RuntimeCatalog::refreshedAt),
        json::field("releases", &RuntimeCatalog::releases));
}

// The command result: compact JSON.
std::string to_compact_json(const RuntimeCatalog& catalog);
inline std::string encode_runtime_catalog_result(const RuntimeCatalog& catalog) { return to_compact_json(catalog); }

// "github:<owner>/RE_Kenshi".
std::string re_kenshi_catalog_source();

// The stored catalog with current cache states, or the default catalog (no releases) when no
// catalog file can be found. Changes nothing on disk.
Result<RuntimeCatalog> list_re_kenshi_releases(const std::filesystem::path& cache_dir);

// Sets cacheState and cachedAt of every release from the package cache; never fails.
void apply_cache_states(const std::filesystem::path& cache_dir, std::vector<RuntimeRelease>& releases);

// Stores the catalog pretty-printed, replacing the previous file in one step.
Result<void> write_runtime_catalog(const std::filesystem::path& file, const RuntimeCatalog& catalog);

}  // namespace tallowbox::kenshi
