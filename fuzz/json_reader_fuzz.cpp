// Arbitrary bytes through both reading modes of a record with nested lists, maps, optional
// values and enumerations; then a written record must read back equal.
#include <cstddef>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"

namespace fuzzing {

using namespace tallowbox;

enum class Severity { kInfo, kWarning, kError };
// Names pair with enumerators by position: kWarning has the value 1 and "warning" stands at index
// 1, so a reordered or added enumerator needs the same change here.
constexpr std::array<std::string_view, 3> json_wire_names(json::Is<Severity>) { return {"info", "warning", "error"}; }
enum class Health { kHealthy, kDisabled, kIncomplete, kNotDetected, kUnknown };
constexpr std::array<std::string_view, 5> json_wire_names(json::Is<Health>) {
    return {"healthy", "disabled", "incomplete", "not-detected", "unknown"};
}

struct Leaf {
    std::string code;
    Severity severity = Severity::kInfo;
    // Compared as a whole integer, so a reader or writer that went through double would show here:
    // 9007199254740993 would come back as 9007199254740992.
    std::optional<std::uint64_t> position;
    bool operator==(const Leaf&) const = default;
};
// Unknown keys are ignored here but refused in Tree, so one input can meet both policies.
constexpr auto json_record(json::Is<Leaf>) {
    return json::record<Leaf>("Leaf", json::UnknownKeys::Ignore, json::field("code", &Leaf::code),
                              json::field("severity", &Leaf::severity), json::field("position", &Leaf::position));
}

struct Tree {
    std::uint32_t schemaVersion = 0;
    std::optional<std::string> name;
    std::vector<Leaf> leaves;
    // An empty element counts in the vector's comparison, so the writer must keep its place in the
    // list.
    std::map<std::string, std::vector<std::optional<Health>>> health;
    std::optional<Leaf> head;
    double ratio = 0;
    json::Value extra;
    // Compares member by member: a field added to Tree must be added here too, or the round trip
    // would not notice its loss.
    bool operator==(const Tree& other) const {
        // NaN never arrives from JSON text, so plain equality is safe here.
        return schemaVersion == other.schemaVersion && name == other.name && leaves == other.leaves &&
               health == other.health && head == other.head && ratio == other.ratio && extra == other.extra;
    }
};
constexpr auto json_record(json::Is<Tree>) {
    return json::record<Tree>("Tree", json::UnknownKeys::Refuse, json::field("schemaVersion", &Tree::schemaVersion),
                              json::field("name", &Tree::name), json::field("leaves", &Tree::leaves),
                              json::field("health", &Tree::health), json::field("head", &Tree::head),
                              json::field("ratio", &Tree::ratio, json::default_when_missing),
                              json::field("extra", &Tree::extra, json::default_when_missing));
}

// The tree comes from a successful read, so both layouts must be readable again and give equal
// members.
void check_round_trip(const Tree& tree) {
    for (const std::string& text : {json::write_compact(tree), json::write_pretty(tree)}) {
        auto back = json::read_text<Tree>(text);
        if (!back || !(*back == tree)) std::abort();
    }
}

}  // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Reads the record straight from the text; the second mode below goes through a parsed value.
    // Either may refuse the input, and their results are not compared with each other.
    auto from_text = tallowbox::json::read_text<fuzzing::Tree>(text);
    if (from_text) fuzzing::check_round_trip(*from_text);
    auto parsed = tallowbox::json::parse(text);
    if (parsed) {
        auto from_value = tallowbox::json::read_value<fuzzing::Tree>(*parsed);
        if (from_value) fuzzing::check_round_trip(*from_value);
        // Runs for every document that parses, also when it is no Tree; the written text must only
        // parse again, equality is not checked.
        tallowbox::json::Writer writer(tallowbox::json::Layout::Pretty);
        writer.value(*parsed);
        if (!tallowbox::json::parse(writer.text())) std::abort();
    }
    return 0;
}
