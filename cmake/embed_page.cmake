# tallowbox_embed_page(<target> <dist dir> <stamp>)
#
# Turns a built page (the dist folder, rebuilt whenever <stamp> changes) into the static library
# <target>, which defines embedded_frontend_assets() (src/assets/embedded_assets.h): every file
# Brotli-compressed and pulled into the program with .incbin. No GTK: the application and the
# test host each link one such library.

add_executable(embed_assets ${PROJECT_SOURCE_DIR}/tools/embed_assets.cpp)
target_link_libraries(embed_assets PRIVATE tallowbox_assets)

function(tallowbox_embed_page target dist stamp)
  set(out ${CMAKE_BINARY_DIR}/embedded/${target})
  add_custom_command(
    OUTPUT ${out}/frontend_assets.cpp ${out}/frontend_assets.bin
    COMMAND embed_assets ${dist} ${out}
    DEPENDS embed_assets ${stamp}
    COMMENT "Embedding the page ${dist}"
    VERBATIM)
  set_source_files_properties(${out}/frontend_assets.cpp PROPERTIES OBJECT_DEPENDS ${out}/frontend_assets.bin)
  add_library(${target} STATIC ${out}/frontend_assets.cpp)
  target_link_libraries(${target} PUBLIC tallowbox_assets)
endfunction()
