# Runs a program with a private Secret Service keyring of its own.
set(RUN_WITH_KEYRING "${PROJECT_SOURCE_DIR}/tests/run_with_keyring.sh")
# Runs a program in the environment of a test: that keyring, a private home
# and settings, offscreen windows.
set(RUN_TEST "${PROJECT_SOURCE_DIR}/tests/run_test.sh")

# Linked into every test program: started outside the environment of RUN_TEST,
# it runs itself again inside it, whether CTest, an IDE or a shell starts it.
add_library(tessaline_test_environment OBJECT
    "${PROJECT_SOURCE_DIR}/tests/support/testenvironment.cpp"
    "${PROJECT_SOURCE_DIR}/tests/support/testenvironment.h")
target_link_libraries(tessaline_test_environment PUBLIC Qt6::Core)
target_include_directories(tessaline_test_environment PUBLIC "${PROJECT_SOURCE_DIR}/tests/support")
target_compile_definitions(tessaline_test_environment PRIVATE TEST_LAUNCHER="${RUN_TEST}")

# qt_test(NAME <name> SOURCES <files...> [LIBS <libs...>] [LOCKS_HOST_PORT])
# A QtTest program registered with CTest. It runs in the environment of
# RUN_TEST, so its widgets run offscreen, its settings, runtime files and
# credentials stay in a private home and keyring, and it reaches no D-Bus
# session of the user.
function(qt_test)
    cmake_parse_arguments(ARG "LOCKS_HOST_PORT" "NAME" "SOURCES;LIBS" ${ARGN})
    qt_add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE Qt6::Test tessaline_test_environment ${ARG_LIBS})
    set_target_properties(${ARG_NAME} PROPERTIES MACOSX_BUNDLE OFF WIN32_EXECUTABLE OFF)
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
    if(SANITIZER_TEST_ENVIRONMENT)
        set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "${SANITIZER_TEST_ENVIRONMENT}")
    endif()
    if(ARG_LOCKS_HOST_PORT)
        # The stand-in host listens on the one fixed port of the local API.
        set_tests_properties(${ARG_NAME} PROPERTIES RESOURCE_LOCK host-port-47990)
    endif()
endfunction()
