# Libraries whose code goes into the programs rather than being loaded with them.
#
# spdlog and fmt are built from their installed headers (third_party/): Debian ships them as
# shared libraries only.
add_library(tallowbox_spdlog STATIC third_party/spdlog.cpp third_party/fmt.cpp)
target_compile_definitions(tallowbox_spdlog PUBLIC SPDLOG_COMPILED_LIB SPDLOG_FMT_EXTERNAL)
target_link_libraries(tallowbox_spdlog PUBLIC Threads::Threads)

# A program whose TALLOWBOX_STATIC_LIBRARIES property is on links ICU, libcrypto and Brotli from
# their static archives (the test host, whose start every test pays); the others link the shared
# libraries, which get the system's security updates.
find_library(TALLOWBOX_ICUUC_ARCHIVE libicuuc.a REQUIRED)
find_library(TALLOWBOX_ICUDATA_ARCHIVE libicudata.a REQUIRED)
find_library(TALLOWBOX_CRYPTO_ARCHIVE libcrypto.a REQUIRED)
find_library(TALLOWBOX_BROTLIENC_ARCHIVE libbrotlienc.a REQUIRED)
find_library(TALLOWBOX_BROTLIDEC_ARCHIVE libbrotlidec.a REQUIRED)
find_library(TALLOWBOX_BROTLICOMMON_ARCHIVE libbrotlicommon.a REQUIRED)
set(static_wanted "$<BOOL:$<TARGET_PROPERTY:TALLOWBOX_STATIC_LIBRARIES>>")
set(TALLOWBOX_ICU
  "$<IF:${static_wanted},${TALLOWBOX_ICUUC_ARCHIVE};${TALLOWBOX_ICUDATA_ARCHIVE};${CMAKE_DL_LIBS},ICU::uc>")
set(TALLOWBOX_CRYPTO "$<IF:${static_wanted},${TALLOWBOX_CRYPTO_ARCHIVE};${CMAKE_DL_LIBS},OpenSSL::Crypto>")
set(TALLOWBOX_BROTLI
  "$<IF:${static_wanted},${TALLOWBOX_BROTLIENC_ARCHIVE};${TALLOWBOX_BROTLIDEC_ARCHIVE};${TALLOWBOX_BROTLICOMMON_ARCHIVE},PkgConfig::BROTLI>")
