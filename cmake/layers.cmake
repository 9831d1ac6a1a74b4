# One static library per source folder, named tallowbox_<folder>, linking only the folders it
# may use. Each library shows its headers through an include root that holds nothing but its own
# folder, so a source sees the headers of its own folder and of the folders it links, and an
# include of anything above it fails to compile instead of quietly tangling the layers.
#
# Each row: a folder, then the folders below it that it includes directly.
set(TALLOWBOX_LAYERS
  "core"
  "platform core"
  "json core"
  "ipc core json platform"
  "assets core"
  "auth core ipc json platform"
  "webview assets auth core ipc json"
  "state core ipc json"
  "runtime core ipc json platform"
  "discovery core ipc json platform"
  "valheim core discovery ipc json platform runtime webview"
  "kenshi core discovery ipc json platform runtime"
  "app auth core ipc json kenshi platform state valheim webview"
)

# A folder of include root that shows src/<folder> and nothing else.
function(tallowbox_include_root folder out)
  set(root ${CMAKE_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  set(${out} ${root} PARENT_SCOPE)
endfunction()

function(tallowbox_layer folder)
  tallowbox_include_root(${folder} include_root)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  add_library(tallowbox_${folder} STATIC ${sources})
  target_include_directories(tallowbox_${folder} PUBLIC ${include_root})
  foreach(below IN LISTS ARGN)
    target_link_libraries(tallowbox_${folder} PUBLIC tallowbox_${below})
  endforeach()
  tallowbox_unity_by_folder(tallowbox_${folder})
  tallowbox_precompile(tallowbox_${folder} tallowbox_core)
  set_property(GLOBAL APPEND PROPERTY TALLOWBOX_LAYER_TARGETS tallowbox_${folder})
endfunction()

foreach(row IN LISTS TALLOWBOX_LAYERS)
  string(REPLACE " " ";" row "${row}")
  tallowbox_layer(${row})
endforeach()
