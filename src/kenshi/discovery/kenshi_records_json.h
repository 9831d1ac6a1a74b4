#pragma once
// The JSON forms of a Kenshi inspection and snapshot: keys in declaration order; keys a record
// does not know are ignored, except at the top level of a snapshot.
//
//   json::write_compact(inspection)               command answers
//   json::write_pretty(snapshot)                  the snapshot file
//   json::read_value<KenshiSnapshot>(document)    a stored snapshot read back

#include "discovery/inspection_records_json.h"
#include "kenshi/discovery/kenshi_records.h"
#include "json/json.h"

namespace tallowbox {

constexpr auto json_record(json::Is<KenshiInstallationInspection>) {
    using json::field;
    using R = KenshiInstallationInspection;
    return json::record<R>("KenshiInstallationInspection", json::UnknownKeys::Ignore,
                           field("installation", &R::installation), field("mods", &R::mods),
                           field("loadOrder", &R::load_order), field("runtimeComponents", &R::runtime_components),
                           field("warnings", &R::warnings));
}

constexpr auto json_record(json::Is<KenshiSnapshot>) {
    using json::field;
    using R = KenshiSnapshot;
    return json::record<R>("KenshiSnapshot", json::UnknownKeys::Refuse, field("schemaVersion", &R::schema_version),
                           field("id", &R::id), field("gameId", &R::game_id), field("capturedAt", &R::captured_at),
                           field("installation", &R::installation), field("mods", &R::mods),
                           field("loadOrder", &R::load_order), field("runtimeComponents", &R::runtime_components),
                           field("warnings", &R::warnings));
}

}  // namespace tallowbox
