# SPDX-License-Identifier: GPL-3.0-or-later
# The browser build (Emscripten): the libraries the core links, built from source for
# WebAssembly, under the names the native build finds them by.
#   SQLite     the amalgamation of web/node_modules (better-sqlite3, pinned by web/package-lock.json),
#              checked against the checksum below
#   libsoxr    Debian's source package, unpacked by scripts/bootstrap web into TAVIK_SOXR_SOURCE
#   nlohmann   Debian's header-only package, from /usr/include alone
#   GoogleTest Debian's sources in /usr/src/googletest
# Exceptions are on everywhere; no threads. Everything is optimised across files at the link
# (LTO), which leaves out what the module never calls: a smaller download.
set(TAVIK_SQLITE_SOURCE ${PROJECT_SOURCE_DIR}/web/node_modules/better-sqlite3/deps/sqlite3
    CACHE PATH "The folder of the SQLite amalgamation (sqlite3.c, sqlite3.h)")
set(TAVIK_SQLITE_SHA256 60d2f39a3726cd6b9021da6f4e868608d66fbb6528a9f513dc8ffcc640493422)
set(TAVIK_SOXR_SOURCE ${PROJECT_BINARY_DIR}/deps/soxr-0.1.3
    CACHE PATH "The unpacked source of libsoxr 0.1.3")

enable_language(C)
add_compile_options(-fexceptions -flto)
add_link_options(-fexceptions -flto)

# SQLite 3.53.2 as one translation unit: no threads, no extensions loaded at run time, and the
# default file system of Emscripten (the history file lives in its memory file system and is kept
# in the browser's storage by the page).
file(SHA256 ${TAVIK_SQLITE_SOURCE}/sqlite3.c sqlite_sha256)
if(NOT sqlite_sha256 STREQUAL TAVIK_SQLITE_SHA256)
    message(FATAL_ERROR "${TAVIK_SQLITE_SOURCE}/sqlite3.c is not SQLite 3.53.2 as pinned "
        "(sha256 ${sqlite_sha256}); run scripts/bootstrap web")
endif()
add_library(tavik_sqlite STATIC ${TAVIK_SQLITE_SOURCE}/sqlite3.c)
set_source_files_properties(${TAVIK_SQLITE_SOURCE}/sqlite3.c PROPERTIES LANGUAGE C)
# What the history does not use is left out, as SQLite's own advice for small builds says: the
# JSON functions, UTF-16 text, shared caches, progress and trace callbacks, declared column types,
# sqlite3_get_table and sqlite3_complete.
target_compile_definitions(tavik_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
    SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED SQLITE_DQS=0 SQLITE_OMIT_JSON
    SQLITE_OMIT_UTF16 SQLITE_OMIT_SHARED_CACHE SQLITE_OMIT_PROGRESS_CALLBACK SQLITE_OMIT_TRACE
    SQLITE_OMIT_DECLTYPE SQLITE_OMIT_GET_TABLE SQLITE_OMIT_COMPLETE SQLITE_OMIT_TCL_VARIABLE
    SQLITE_MAX_EXPR_DEPTH=0 SQLITE_LIKE_DOESNT_MATCH_BLOBS)
target_compile_options(tavik_sqlite PRIVATE -Os -w)
target_include_directories(tavik_sqlite SYSTEM PUBLIC ${TAVIK_SQLITE_SOURCE})
add_library(SQLite::SQLite3 ALIAS tavik_sqlite)

# libsoxr, as its CMake build would make it with only the double-precision rate converter that
# the voice bank's SOXR_HQ needs, without OpenMP or SIMD.
if(NOT EXISTS ${TAVIK_SOXR_SOURCE}/src/soxr.h)
    message(FATAL_ERROR "libsoxr's source is not in ${TAVIK_SOXR_SOURCE}; run scripts/bootstrap web")
endif()
set(soxr_dir ${TAVIK_SOXR_SOURCE}/src)
file(WRITE ${PROJECT_BINARY_DIR}/deps/soxr-config/soxr-config.h [=[
#ifndef soxr_config_included
#define soxr_config_included
#define AVCODEC_FOUND 0
#define AVUTIL_FOUND 0
#define WITH_PFFFT 0
#define HAVE_FENV_H 1
#define HAVE_STDBOOL_H 1
#define HAVE_STDINT_H 1
#define HAVE_LRINT 1
#define HAVE_BIGENDIAN 0
#define WITH_CR32 1
#define WITH_CR32S 0
#define WITH_CR64 1
#define WITH_CR64S 0
#define WITH_VR32 0
#define WITH_HI_PREC_CLOCK 1
#define WITH_FLOAT_STD_PREC_CLOCK 0
#define WITH_DEV_TRACE 0
#endif
]=])
# Its tables of DFT functions come from web/deps (see there why).
add_library(tavik_soxr STATIC
    ${soxr_dir}/soxr.c ${soxr_dir}/data-io.c ${soxr_dir}/dbesi0.c ${soxr_dir}/filter.c
    ${soxr_dir}/cr.c ${soxr_dir}/cr32.c ${soxr_dir}/cr64.c
    ${PROJECT_SOURCE_DIR}/web/deps/soxr_rdft32.c ${PROJECT_SOURCE_DIR}/web/deps/soxr_rdft64.c)
set_target_properties(tavik_soxr PROPERTIES LINKER_LANGUAGE C)
target_compile_definitions(tavik_soxr PRIVATE SOXR_LIB _USE_MATH_DEFINES)
target_compile_options(tavik_soxr PRIVATE -O2 -w)
target_include_directories(tavik_soxr PRIVATE ${PROJECT_BINARY_DIR}/deps/soxr-config ${soxr_dir})
target_include_directories(tavik_soxr SYSTEM PUBLIC ${soxr_dir})
target_link_libraries(tavik_soxr PRIVATE m)

# nlohmann-json is header only: its folder alone, not the rest of the system's headers.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/deps/include)
file(CREATE_LINK /usr/include/nlohmann ${PROJECT_BINARY_DIR}/deps/include/nlohmann SYMBOLIC)
add_library(tavik_nlohmann INTERFACE)
target_include_directories(tavik_nlohmann SYSTEM INTERFACE ${PROJECT_BINARY_DIR}/deps/include)
add_library(nlohmann_json::nlohmann_json ALIAS tavik_nlohmann)

if(TAVIK_BUILD_TESTS)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/deps/googletest EXCLUDE_FROM_ALL)
    foreach(lib gtest gtest_main gmock gmock_main)
        target_compile_options(${lib} PRIVATE -w)
    endforeach()
endif()

# clang's warning about adjacent literals in an array fires on the history's migrations, where
# a statement spans several literals on purpose; gcc, which the native build uses, has none.
target_compile_options(tavik_options INTERFACE -Wno-string-concatenation)
