# Runs a test program with a private Secret Service keyring of its own.
set(RUN_WITH_KEYRING "${PROJECT_SOURCE_DIR}/tests/run_with_keyring.sh")

# qt_test(NAME <name> SOURCES <files...> [LIBS <libs...>] [LOCKS_HOST_PORT] [PRIVATE_KEYRING])
# A QtTest program registered with CTest. Widget tests run offscreen, and every
# test keeps its settings and runtime files inside the build tree, stores
# credentials under a target of its own and reaches no D-Bus session of the
# user. PRIVATE_KEYRING runs it with a keyring of its own.
function(qt_test)
    cmake_parse_arguments(ARG "LOCKS_HOST_PORT;PRIVATE_KEYRING" "NAME" "SOURCES;LIBS" ${ARGN})
    qt_add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE Qt6::Test ${ARG_LIBS})
    set_target_properties(${ARG_NAME} PROPERTIES MACOSX_BUNDLE OFF WIN32_EXECUTABLE OFF)
    if(ARG_PRIVATE_KEYRING)
        add_test(NAME ${ARG_NAME} COMMAND "${RUN_WITH_KEYRING}" $<TARGET_FILE:${ARG_NAME}>)
    else()
        add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
    endif()
    set(home "${CMAKE_BINARY_DIR}/test-home/${ARG_NAME}")
    file(MAKE_DIRECTORY "${home}/config" "${home}/runtime")
    set(environment
        QT_QPA_PLATFORM=offscreen
        XDG_CONFIG_HOME=${home}/config
        XDG_RUNTIME_DIR=${home}/runtime
        TESSALINE_CREDENTIAL_TARGET=KorvantaTessaline/test-${ARG_NAME}
        # The keyring's launcher puts a bus of its own in place of this one.
        DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus
        ${SANITIZER_TEST_ENVIRONMENT})
    set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "${environment}")
    if(ARG_LOCKS_HOST_PORT)
        # The stand-in host listens on the one fixed port of the local API.
        set_tests_properties(${ARG_NAME} PROPERTIES RESOURCE_LOCK host-port-47990)
    endif()
endfunction()
