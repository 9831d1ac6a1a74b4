/*
 * Writes and reads a record's values as NUL-ended text, each reader method taking its field off
 * the front of `rest`. Fields carry no names, so they must be read in the order they were added.
 * Readers return a value even on failure, so `good` has to be checked before it is relied on.
 */
#include "core/files/record_fields.h"

#include <charconv>

namespace tallowbox {
namespace {

// Indexed by the value of RecordedSwap::Form, so the order must follow that enum; the words
// themselves are stored in records.
constexpr std::array<std::string_view, 2> kSwapFormNames = {"folder", "file"};

}  // namespace

void RecordFieldWriter::add(std::string_view field) {
    text += field;
    text += '\0';
}

void RecordFieldWriter::add(std::uint64_t number) { add(std::to_string(number)); }

void RecordFieldWriter::add(const std::optional<EntryIdentity>& id) { add(id ? identity_text(*id) : std::string()); }

void RecordFieldWriter::add(const RecordedSwap& swap) {
    add(kSwapFormNames[static_cast<std::size_t>(swap.form)]);
    add(swap.target.native());
    add(swap.fresh.native());
    add(swap.fresh_id);
    add(swap.kept.native());
    add(swap.kept_id);
    add(swap.by_name ? 1u : 0u);
}

std::string_view RecordFieldReader::next() {
    auto end = rest.find('\0');
    // An unended last field counts as missing. `rest` stays as it is, so further reads fail too.
    if (end == std::string_view::npos) {
        good = false;
        return {};
    }
    auto field = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return field;
}

std::uint64_t RecordFieldReader::number() {
    auto field = next();
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field must be digits: "12x" stops early and clears `good`, as do an empty field
    // and a number too large for 64 bits.
    if (error != std::errc() || end != field.data() + field.size() || field.empty()) good = false;
    return value;
}

bool RecordFieldReader::flag() { return number() != 0; }

std::filesystem::path RecordFieldReader::path() { return std::string(next()); }

std::optional<EntryIdentity> RecordFieldReader::id() {
    auto field = next();
    // An empty field is a valid "none"; for a missing one, next() has already cleared `good`.
    if (field.empty()) return std::nullopt;
    auto id = identity_from_text(field);
    if (!id) good = false;
    return id;
}

RecordedSwap RecordFieldReader::swap() {
    RecordedSwap read;
    // An unknown word gives index 0 with `good` cleared, so the cast stays within the enum.
    read.form = static_cast<RecordedSwap::Form>(named(kSwapFormNames));
    read.target = path();
    read.fresh = path();
    read.fresh_id = id();
    read.kept = path();
    read.kept_id = id();
    read.by_name = flag();
    return read;
}

}  // namespace tallowbox
