# BLAKE3's reference C implementation with its SIMD code, as Debian ships it:
# the library of libblake3-dev where the distribution has one, else the C
# sources that librust-blake3-dev installs, built here into a static library.
# Either way the target quorbix_blake3 stands for it; only the public header
# is used.
pkg_check_modules(BLAKE3 QUIET IMPORTED_TARGET libblake3)
add_library(quorbix_blake3 INTERFACE)
if(BLAKE3_FOUND)
    target_link_libraries(quorbix_blake3 INTERFACE PkgConfig::BLAKE3)
    message(STATUS "BLAKE3: libblake3 ${BLAKE3_VERSION}")
    return()
endif()

file(GLOB blake3_sources LIST_DIRECTORIES true /usr/share/cargo/registry/blake3-*/c)
list(SORT blake3_sources COMPARE NATURAL ORDER DESCENDING)
list(GET blake3_sources 0 BLAKE3_SOURCE_DIR)
if(NOT BLAKE3_SOURCE_DIR OR NOT EXISTS ${BLAKE3_SOURCE_DIR}/blake3.c)
    message(FATAL_ERROR "BLAKE3: neither libblake3-dev nor librust-blake3-dev is installed "
        "(scripts/install-deps.sh installs it)")
endif()
message(STATUS "BLAKE3: C sources in ${BLAKE3_SOURCE_DIR}")

enable_language(ASM)
add_library(quorbix_blake3_c STATIC
    ${BLAKE3_SOURCE_DIR}/blake3.c
    ${BLAKE3_SOURCE_DIR}/blake3_dispatch.c
    ${BLAKE3_SOURCE_DIR}/blake3_portable.c)
set_target_properties(quorbix_blake3_c PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    # The dispatcher picks among these at run time by what the processor has.
    target_sources(quorbix_blake3_c PRIVATE
        ${BLAKE3_SOURCE_DIR}/blake3_sse2_x86-64_unix.S
        ${BLAKE3_SOURCE_DIR}/blake3_sse41_x86-64_unix.S
        ${BLAKE3_SOURCE_DIR}/blake3_avx2_x86-64_unix.S
        ${BLAKE3_SOURCE_DIR}/blake3_avx512_x86-64_unix.S)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    target_sources(quorbix_blake3_c PRIVATE ${BLAKE3_SOURCE_DIR}/blake3_neon.c)
    target_compile_definitions(quorbix_blake3_c PRIVATE BLAKE3_USE_NEON=1)
else()
    # Elsewhere the portable code alone.
    target_compile_definitions(quorbix_blake3_c PRIVATE BLAKE3_NO_SSE2 BLAKE3_NO_SSE41
        BLAKE3_NO_AVX2 BLAKE3_NO_AVX512)
endif()
target_include_directories(quorbix_blake3_c SYSTEM PUBLIC ${BLAKE3_SOURCE_DIR})
target_link_libraries(quorbix_blake3 INTERFACE quorbix_blake3_c)
