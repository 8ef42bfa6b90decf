# GoogleTest for the Windows tests, built from source when GOOGLETEST_SOURCE_DIR
# names its folder. Otherwise Debian's source when cross-compiling (the host's
# installed GTest is built for the host), else an installed GTest package;
# without either the tests are left out and the programs still build.
set(GOOGLETEST_SOURCE_DIR "" CACHE PATH "GoogleTest's source folder, built for the Windows tests")

if(GOOGLETEST_SOURCE_DIR)
    # Named on purpose: a wrong folder must not quietly drop the tests.
    if(NOT EXISTS "${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
        message(FATAL_ERROR "GOOGLETEST_SOURCE_DIR names ${GOOGLETEST_SOURCE_DIR}, "
            "which holds no GoogleTest source.")
    endif()
    set(googletest_source "${GOOGLETEST_SOURCE_DIR}")
elseif(CMAKE_CROSSCOMPILING AND EXISTS /usr/src/googletest/CMakeLists.txt)
    set(googletest_source /usr/src/googletest)
endif()

if(googletest_source)
    # With MSVC, the C runtime the project links (the DLL, as CMake defaults).
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory("${googletest_source}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
else()
    find_package(GTest)
endif()

if(TARGET GTest::gtest_main)
    set(WINDOWS_TESTS ON)
else()
    set(WINDOWS_TESTS OFF)
    message(STATUS "GoogleTest not found: the Windows tests are left out. Point "
        "GOOGLETEST_SOURCE_DIR at its source folder, or install GTest.")
endif()

# windows_add_test(NAME <name> SOURCES <files...> [LIBS <libs...>])
# A GoogleTest program run by CTest, through Wine when cross-compiling.
function(windows_add_test)
    cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE GTest::gtest_main ${ARG_LIBS})
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
endfunction()
