/*
 * Turns a whole inspection or snapshot into compact JSON text through the shared writer.
 */
#include "discovery/inspection_records_json.h"

namespace tallowbox {

std::string to_compact_json(const KenshiInstallationInspection& inspection) { return json::write_compact(inspection); }

std::string to_compact_json(const KenshiSnapshot& snapshot) { return json::write_compact(snapshot); }

}  // namespace tallowbox
