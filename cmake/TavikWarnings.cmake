# Warnings and sanitizers shared by every target of the project.
option(TAVIK_FUZZ "Build the libFuzzer targets (clang only)" OFF)
option(TAVIK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_library(tavik_options INTERFACE)
target_compile_features(tavik_options INTERFACE cxx_std_20)
target_compile_options(tavik_options INTERFACE -Wall -Wextra -Wpedantic)
if(TAVIK_SANITIZE)
    target_compile_options(tavik_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(tavik_options INTERFACE -fsanitize=address,undefined)
endif()
if(TAVIK_FUZZ)
    # Coverage for the fuzzer in every library; only the fuzz targets link its main.
    target_compile_options(tavik_options INTERFACE -fsanitize=fuzzer-no-link)
    target_link_options(tavik_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
