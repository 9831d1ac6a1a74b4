# Libraries loaded on first use are opened by the file name the installed development package
# links against: the SONAME of the library its `.so` link leads to. A build on any release then
# loads the library whose headers it was compiled with.

find_program(TALLOWBOX_READELF NAMES readelf llvm-readelf REQUIRED)

# Sets `out` to the SONAME of the library named `name` (as in -l<name>).
function(tallowbox_soname out name)
  find_library(TALLOWBOX_${name}_LINK ${name} REQUIRED)
  execute_process(COMMAND ${TALLOWBOX_READELF} -d ${TALLOWBOX_${name}_LINK}
    OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
  if(failed OR NOT dynamic MATCHES "Library soname: \\[([^]]+)\\]")
    message(FATAL_ERROR "cannot read the SONAME of ${TALLOWBOX_${name}_LINK}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
