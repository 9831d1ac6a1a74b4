#pragma once
// The ids of the records of one plugin listing: the slug of a folder's or a loose file's name, as
// packs and stored profiles know them, made distinct where two names share a slug.

#include <vector>

#include "valheim/packs/pack_records.h"

namespace tallowbox::valheim {

// Gives each record of `mods`, whose ids are the slugs of their names, an id that no other record
// of the list has, whatever the case. A folder keeps its slug unless another folder has the same
// one; a loose file keeps its slug unless any other record has it. Every other record takes its
// slug, "_" and the first eight hex digits of the SHA-256 of its exact name (more when two of them
// would still meet): no slug holds a "_", and the id stays the same from one listing to the next.
void make_plugin_ids_distinct(std::vector<PackMod>& mods);

}  // namespace tallowbox::valheim
