#pragma once
// Reads of the Windows registry, behind a seam. On Linux only Steam's own mirror of its keys
// exists (~/.steam/registry.vdf); tests supply their own keys.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowbox::platform {

enum class RegistryHive { kCurrentUser, kLocalMachine };

class Registry {
public:
    virtual ~Registry() = default;
    // A string value as UTF-8 text: plain and expandable strings as stored (no variables
    // expanded), multi-strings joined by line feeds, trailing NULs removed. Nothing when the key
    // or value cannot be read or the value holds no text.
    virtual std::optional<std::string> read_text(RegistryHive hive, std::string_view key,
                                                 std::string_view value) const = 0;
    // Names of the direct sub-keys, in the registry's order; empty when the key cannot be opened.
    virtual std::vector<std::string> subkeys(RegistryHive hive, std::string_view key) const = 0;
};

// Answers the values of Software\Valve\Steam from $HOME/.steam/registry.vdf when that file
// exists, and nothing else. The file is read anew on every call, as the registry would be.
class SteamMirrorRegistry final : public Registry {
public:
    std::optional<std::string> read_text(RegistryHive hive, std::string_view key,
                                         std::string_view value) const override;
    std::vector<std::string> subkeys(RegistryHive hive, std::string_view key) const override;
};

// The value `name` (ASCII case ignored) of Software\Valve\Steam under `hive` in the text of
// Steam's mirror file: KeyValues text of quoted keys, quoted values and braced blocks, where the
// first such value directly inside registry/<hkcu|hklm>/software/valve/steam counts. Lossy UTF-8.
std::optional<std::string> steam_mirror_value(std::string_view mirror_text, RegistryHive hive, std::string_view name);

// The registry the program runs with; tests swap it with ScopedPlatform.
const Registry& registry();

}  // namespace tallowbox::platform
