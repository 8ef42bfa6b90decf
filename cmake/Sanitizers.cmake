# TESSALINE_SANITIZE builds the native tree with AddressSanitizer, its leak
# checker and UndefinedBehaviorSanitizer, every finding fatal. Tests add
# SANITIZER_TEST_ENVIRONMENT to their environment, so that they run the same
# under ctest, dev or an IDE.
option(TESSALINE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
set(SANITIZER_TEST_ENVIRONMENT "")
if(NOT TESSALINE_SANITIZE)
    return()
endif()

set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
add_compile_options(${sanitizer_flags})
add_link_options(${sanitizer_flags})

# Wrapper scripts pass these on to the programs they start. A sanitized program
# that finds a fault ends with a failing exit code, which its test checks.
set(SANITIZER_TEST_ENVIRONMENT
    ASAN_OPTIONS=detect_leaks=1
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1)
