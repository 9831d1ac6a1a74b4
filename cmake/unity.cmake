# Unity builds by folder: the sources of one folder of a target compile as one translation unit,
# so the heavy headers (JSON, GTest, httplib) and their templates are compiled once per folder
# rather than once per file. The groups depend only on the folders, so a name clash between two
# files shows up as a compile error in the folder that gained the file; a helper that several
# files need belongs in a shared header. -DTALLOWBOX_UNITY=OFF builds file by file.
option(TALLOWBOX_UNITY "Compile the sources of each folder as one unit" ON)

# Hot parsers compile on their own: inside a large unit the compiler inlines less into them (the
# configuration parser ran a quarter slower there).
set(TALLOWBOX_SOURCES_ALONE
  src/valheim/config/bepinex_cfg.cpp
  src/valheim/config/pack_baseline.cpp)

function(tallowbox_unity_by_folder target)
  if(NOT TALLOWBOX_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    cmake_path(GET source PARENT_PATH folder)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${folder}" in_tree)
    if(NOT in_tree)
      continue()  # generated sources compile on their own
    endif()
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative_source)
    if(relative_source IN_LIST TALLOWBOX_SOURCES_ALONE)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    cmake_path(RELATIVE_PATH folder BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    string(MAKE_C_IDENTIFIER "${folder}" group)
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
