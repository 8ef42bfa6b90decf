# qt_test(NAME <name> SOURCES <files...> [LIBS <libs...>] [LOCKS_HOST_PORT])
# A QtTest program registered with CTest. Widget tests run offscreen, and every
# test keeps its settings and runtime files inside the build tree.
function(qt_test)
    cmake_parse_arguments(ARG "LOCKS_HOST_PORT" "NAME" "SOURCES;LIBS" ${ARGN})
    qt_add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE Qt6::Test ${ARG_LIBS})
    set_target_properties(${ARG_NAME} PROPERTIES MACOSX_BUNDLE OFF WIN32_EXECUTABLE OFF)
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
    set(home "${CMAKE_BINARY_DIR}/test-home/${ARG_NAME}")
    file(MAKE_DIRECTORY "${home}/config" "${home}/runtime")
    set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${home}/config;XDG_RUNTIME_DIR=${home}/runtime")
    if(ARG_LOCKS_HOST_PORT)
        # The stand-in host listens on the one fixed port of the local API.
        set_tests_properties(${ARG_NAME} PROPERTIES RESOURCE_LOCK host-port-47990)
    endif()
endfunction()
