#pragma once
// libzip, loaded when the first archive is opened rather than with the program: it and the
// compression libraries it needs were part of the start of a process that opens no archive (the
// test host answering one command, the application showing its first page).

#include <zip.h>

namespace tallowbox::runtime {

// The functions of libzip that reading packages calls, typed by libzip's own declarations.
struct ZipLibrary {
    decltype(&zip_fdopen) fdopen;
    decltype(&zip_discard) discard;
    decltype(&zip_get_num_entries) get_num_entries;
    decltype(&zip_stat_init) stat_init;
    decltype(&zip_stat_index) stat_index;
    decltype(&zip_fopen_index) fopen_index;
    decltype(&zip_fread) fread;
    decltype(&zip_fclose) fclose;
};

// The library, loaded on the first call and kept; null when it cannot be loaded, and then no
// archive opens.
const ZipLibrary* zip_library();

}  // namespace tallowbox::runtime
