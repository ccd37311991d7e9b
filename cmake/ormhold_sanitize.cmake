# Instrumented builds, chosen per build directory:
#   ORMHOLD_SANITIZE=ON  AddressSanitizer and UndefinedBehaviorSanitizer on
#                        everything; undefined behaviour aborts the program, so
#                        a test that reaches it fails.
#   ORMHOLD_FUZZ=ON      (clang only) the same sanitizers plus libFuzzer's
#                        coverage on the libraries, and the fuzz targets under
#                        fuzz/. Meant for a build with the tests and the GUI off.
#   ORMHOLD_TSAN=ON      ThreadSanitizer on everything (scripts/tsan.sh builds
#                        and runs the tests whose code starts threads).
option(ORMHOLD_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ORMHOLD_FUZZ "Build the libFuzzer targets under fuzz/ (needs clang)" OFF)
option(ORMHOLD_TSAN "Build with ThreadSanitizer" OFF)

set(ormhold_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

if(ORMHOLD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORMHOLD_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link ${ormhold_sanitizer_flags})
  add_link_options(${ormhold_sanitizer_flags})
elseif(ORMHOLD_SANITIZE)
  add_compile_options(${ormhold_sanitizer_flags})
  add_link_options(${ormhold_sanitizer_flags})
elseif(ORMHOLD_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
