# Precompiled headers: most of what a unit parses is the standard library, spdlog with fmt, and in
# the tests GoogleTest and nlohmann-json. Each set is compiled once per tree and every unit starts
# from it. The libraries, the programs and the benchmarks compile with the same flags, so they all
# reuse tallowbox_core's; the tests have their own set, and the fuzz targets (whose sanitizer flags
# differ) share one among themselves. -DTALLOWBOX_PCH=OFF compiles without, which shows a missing
# include that the precompiled set hid.
option(TALLOWBOX_PCH "Compile with precompiled headers" ON)

set(TALLOWBOX_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <filesystem> <functional> <map> <memory>
  <mutex> <optional> <span> <string> <string_view> <system_error> <thread> <utility> <vector>
  <spdlog/spdlog.h>)

# Gives `target` the precompiled set of `owner`, or its own set when `owner` is `target` itself;
# `extra` headers join an own set.
function(tallowbox_precompile target owner)
  if(NOT TALLOWBOX_PCH)
    return()
  endif()
  if(target STREQUAL owner)
    target_precompile_headers(${target} PRIVATE ${TALLOWBOX_PCH_HEADERS} ${ARGN})
  else()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()

# ccache serves units that use a precompiled header only when told to overlook its macros and times.
if(TALLOWBOX_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
  set(CMAKE_CXX_COMPILER_LAUNCHER
    ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
