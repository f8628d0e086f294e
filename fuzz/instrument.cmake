# Fuzzing build (SCANNAV_BUILD_FUZZ): every target of the build is compiled
# with libFuzzer's coverage instrumentation and AddressSanitizer plus
# UndefinedBehaviorSanitizer, any sanitizer report fatal. Clang only.
# Included from the top-level CMakeLists.txt before any target is defined.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "SCANNAV_BUILD_FUZZ needs clang (e.g. -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
