#include "state/state_fast_validation.h"

#include <simdjson.h>

#include <bitset>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "json/parse.h"
#include "state/simdjson_shape.h"
#include "state/state_rules.h"
#include "state/state_validation.h"

// A profile setting: text, number or boolean, as its codec in state_records.h reads it.
template <>
struct tallowbox::simdjson_shape::Shape<tallowbox::Scalar> {
    static Fit of(Element value) {
        switch (value.type()) {
            case Type::STRING:
            case Type::INT64:
            case Type::UINT64:
            case Type::DOUBLE:
            case Type::BOOL: return Fit::kYes;
            default: return Fit::kNo;
        }
    }
};

namespace tallowbox {
namespace {

using simdjson_shape::Element;
using simdjson_shape::field_index;
using simdjson_shape::Fit;
using simdjson_shape::RecordFields;
using simdjson_shape::Shape;
using simdjson_shape::Type;

// Views into the parser's copy of the text, with the member names the rules read.
struct SettingsView {
    std::string_view theme;
    std::map<std::string_view, std::string_view> installation_overrides;
};

struct InstallationV1View {
    std::string_view id;
    std::string_view game_id;
    std::string_view path;
    std::string_view store;
};

struct InstallationV2View {
    std::string_view id;
    std::string_view game_id;
    std::string_view path;
    std::string_view source;
    std::string_view validation_state;
};

struct ProfileView {
    std::string_view id;
    std::string_view game_id;
    std::string_view name;
    std::string_view status;
};

template <class InstallationView>
struct StateView {
    SettingsView settings;
    std::vector<InstallationView> installations;
    std::vector<ProfileView> profiles;
};

// The views read fields the shape check has found present and of their kind.
template <json::Record R>
RecordFields<R> fields_of(Element value) {
    return *Shape<R>::fields(value);
}

template <json::Record R>
std::string_view text_of(const RecordFields<R>& fields, std::size_t index) {
    return fields[index].get_string().value_unsafe();
}

SettingsView view_of(Element value) {
    auto fields = fields_of<Settings>(value);
    SettingsView view{text_of(fields, field_index<Settings>("theme")), {}};
    Element overrides = fields[field_index<Settings>("installationOverrides")];
    simdjson_shape::for_each_last_member(simdjson_shape::object_of(overrides), [&](std::string_view key, Element path) {
        view.installation_overrides.emplace(key, path.get_string().value_unsafe());
        return true;
    });
    return view;
}

InstallationV1View view_of(const RecordFields<InstallationV1>& fields) {
    using R = InstallationV1;
    return {text_of(fields, field_index<R>("id")), text_of(fields, field_index<R>("gameId")),
            text_of(fields, field_index<R>("path")), text_of(fields, field_index<R>("store"))};
}

InstallationV2View view_of(const RecordFields<InstallationV2>& fields) {
    using R = InstallationV2;
    return {text_of(fields, field_index<R>("id")), text_of(fields, field_index<R>("gameId")),
            text_of(fields, field_index<R>("path")), text_of(fields, field_index<R>("source")),
            text_of(fields, field_index<R>("validationState"))};
}

ProfileView view_of(const RecordFields<Profile>& fields) {
    using R = Profile;
    return {text_of(fields, field_index<R>("id")), text_of(fields, field_index<R>("gameId")),
            text_of(fields, field_index<R>("name")), text_of(fields, field_index<R>("status"))};
}

// A list of records judged item by item, each record's fields found once for its fit and its
// view; views are kept only while every item fits.
template <class Record, class View>
Fit fit_and_view(Element list, std::vector<View>& views) {
    if (list.type() != Type::ARRAY) return Fit::kNo;
    auto items = simdjson_shape::array_of(list);
    views.reserve(items.size());
    Fit fit = Fit::kYes;
    for (Element item : items) {
        auto fields = Shape<Record>::fields(item);
        fit = worse(fit, fields ? Shape<Record>::fit(*fields) : Fit::kNo);
        if (fit != Fit::kYes) return fit;
        views.push_back(view_of(*fields));
    }
    return fit;
}

// A root of a known version: its records' shapes, then the rules on views of the text. The two
// lists are walked once, for their shapes and their views together.
template <class State, class InstallationView>
std::optional<StateVerdict> judge(Element root) {
    using Installation = typename decltype(State::installations)::value_type;
    constexpr auto kInstallations = field_index<State>("installations");
    constexpr auto kProfiles = field_index<State>("profiles");
    auto fields = Shape<State>::fields(root);
    if (!fields) return fail(kStateStructureMessage);
    std::bitset<json::Codec<State>::N> walked;
    walked.set(kInstallations).set(kProfiles);
    Fit fit = Shape<State>::fit(*fields, walked);

    StateView<InstallationView> state;
    if (fit != Fit::kNo && fields->at[kInstallations]) {
        fit = worse(fit, fit_and_view<Installation>(*fields->at[kInstallations], state.installations));
    }
    if (fit != Fit::kNo && fields->at[kProfiles]) {
        fit = worse(fit, fit_and_view<Profile>(*fields->at[kProfiles], state.profiles));
    }
    switch (fit) {
        case Fit::kYes: break;
        case Fit::kUnsure: return std::nullopt;
        case Fit::kNo: return fail(kStateStructureMessage);
    }
    state.settings = view_of((*fields)[field_index<State>("settings")]);
    if (auto message = check_state_rules_of(state)) return fail(*message);
    return StateVerdict();
}

// The value of the last member named `key`, as our reader's lookup finds it.
std::optional<Element> last_member(simdjson::dom::object object, std::string_view key) {
    std::optional<Element> found;
    for (auto member : object) {
        if (member.key == key) found = member.value;
    }
    return found;
}

std::optional<StateVerdict> judge_root(Element root) {
    if (root.type() != Type::OBJECT) return fail(kStateStructureMessage);
    // The version must be a plain non-negative integer literal.
    auto version = last_member(simdjson_shape::object_of(root), "schemaVersion");
    if (!version) return fail(kStateStructureMessage);
    switch (simdjson_shape::fit_of<std::uint64_t>(*version)) {
        case Fit::kYes: break;
        case Fit::kUnsure: return std::nullopt;
        case Fit::kNo: return fail(kStateStructureMessage);
    }
    switch (version->get_uint64().value_unsafe()) {
        case 1: return judge<AppStateV1, InstallationV1View>(root);
        case 2: return judge<AppStateV2, InstallationV2View>(root);
        default: return fail(kStateVersionMessage);
    }
}

// One parser for the process, kept between checks: its buffers stay as large as the largest
// text seen (some 15 bytes of address space per byte of text, the touched part a quarter of
// that), which spares a save allocating them afresh. Its depth cap is our reader's, so a text it
// accepts is nested no deeper than our reader allows.
struct SharedParser {
    std::mutex mutex;
    simdjson::dom::parser parser;
    // Without its first buffers the parser would cap nothing.
    bool ready = parser.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, json::kMaxDepth) == simdjson::SUCCESS;
};

SharedParser& shared_parser() {
    static SharedParser shared;
    return shared;
}

}  // namespace

std::optional<StateVerdict> fast_state_verdict(std::string_view text) {
    auto& shared = shared_parser();
    std::lock_guard lock(shared.mutex);
    if (!shared.ready) return std::nullopt;
    auto root = shared.parser.parse(text.data(), text.size());
    if (root.error()) return std::nullopt;
    return judge_root(root.value_unsafe());
}

StateVerdict state_verdict(std::string_view text) {
    if (auto verdict = fast_state_verdict(text)) return *verdict;
    if (auto document = validate_state_json(text); !document) return fail(document.error());
    return StateVerdict();
}

}  // namespace tallowbox
