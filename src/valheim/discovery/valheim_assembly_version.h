#pragma once
// Valheim's game version as its managed assembly assigns it: the first CIL stretch that pushes
// three integer constants, creates an object from them and stores it in a static field.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace tallowbox {

inline constexpr std::uint64_t kValheimAssemblyLimit = 67'108'864;

// "major.minor.patch" of the first acceptable pattern in `code`.
std::optional<std::string> scan_assembly_version(std::span<const std::uint8_t> code);

// Reads <folder>/valheim_Data/Managed/assembly_valheim.dll (1 byte to 64 MiB) and scans it.
std::optional<std::string> read_valheim_assembly_version(const std::filesystem::path& folder);

}  // namespace tallowbox
