# Carries the Unity Doorstop 4.4.0 proxy library (winhttp.dll, 64-bit Windows) inside
# tallowbox_valheim as a byte array. Included only when TALLOWBOX_DOORSTOP_DLL names the file.
file(SIZE "${TALLOWBOX_DOORSTOP_DLL}" doorstop_size)
if(NOT doorstop_size EQUAL 26112)
  message(FATAL_ERROR "TALLOWBOX_DOORSTOP_DLL must be Doorstop 4.4.0's 26,112-byte winhttp.dll (x64); "
                      "${TALLOWBOX_DOORSTOP_DLL} holds ${doorstop_size} bytes")
endif()
file(READ "${TALLOWBOX_DOORSTOP_DLL}" doorstop_hex HEX)
if(NOT doorstop_hex MATCHES "^4d5a")
  message(FATAL_ERROR "TALLOWBOX_DOORSTOP_DLL is not a Windows library: ${TALLOWBOX_DOORSTOP_DLL}")
endif()
string(REGEX REPLACE "(..)" "0x\\1," doorstop_bytes "${doorstop_hex}")
set(doorstop_inc "${CMAKE_BINARY_DIR}/generated/doorstop_winhttp.inc")
file(CONFIGURE OUTPUT "${doorstop_inc}" CONTENT "${doorstop_bytes}\n" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TALLOWBOX_DOORSTOP_DLL}")
set_source_files_properties(src/valheim/session/doorstop_library.cpp PROPERTIES
  COMPILE_DEFINITIONS "TALLOWBOX_DOORSTOP_DLL_INC=\"${doorstop_inc}\""
  OBJECT_DEPENDS "${doorstop_inc}")
