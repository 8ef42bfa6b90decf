# GoogleTest for the Windows tests: built from source when GOOGLETEST_SOURCE_DIR
# names it (Debian's source by default when cross-compiling, since the host's
# installed GTest is built for the host), otherwise an installed GTest package.
# Without either the tests are left out and the programs still build.
if(CMAKE_CROSSCOMPILING)
    set(default_googletest_source /usr/src/googletest)
endif()
set(GOOGLETEST_SOURCE_DIR "${default_googletest_source}" CACHE PATH
    "GoogleTest's source folder, built for the Windows tests; empty to use an installed GTest")

if(GOOGLETEST_SOURCE_DIR)
    if(EXISTS "${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
        # With MSVC, the C runtime the project links (the DLL, as CMake defaults).
        set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
        add_subdirectory("${GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest"
            EXCLUDE_FROM_ALL)
    endif()
else()
    find_package(GTest)
endif()

if(TARGET GTest::gtest_main)
    set(WINDOWS_TESTS ON)
else()
    set(WINDOWS_TESTS OFF)
    message(STATUS "GoogleTest not found: the Windows tests are left out. Point "
        "GOOGLETEST_SOURCE_DIR at its source folder, or clear it and install GTest.")
endif()

# windows_add_test(NAME <name> SOURCES <files...> [LIBS <libs...>])
# A GoogleTest program run by CTest, through Wine when cross-compiling.
function(windows_add_test)
    cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE GTest::gtest_main ${ARG_LIBS})
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
endfunction()
