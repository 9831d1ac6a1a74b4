/*
 * Device 2049 with inode 131 gives "2049:131"; the colon keeps the numbers apart.
 */
#include "core/files/folder_id.h"

namespace tallowbox {

std::string folder_id_text(FolderId id) { return std::to_string(id.device) + ":" + std::to_string(id.inode); }

}  // namespace tallowbox
