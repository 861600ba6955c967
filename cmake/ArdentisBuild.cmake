# Shared build settings and helpers for every package.

add_library(ardentis_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(ardentis_warnings INTERFACE -Wall -Wextra -Wpedantic)
endif()
# GCC 12 warns falsely about overlapping copies in `"text" + std::string` once
# it inlines (its bug 105329), so in optimised builds; later versions do not.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(ardentis_warnings INTERFACE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
endif()

# Coverage instrumentation for every library, so fuzz targets see into the
# packages they link, not only into their own sources.
if(ARDENTIS_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ARDENTIS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# ardentis_package(NAME [QT] [DEPS dep...])
# A static, position-independent library from src/**/*.cpp with public headers
# under include/, linked later into libApp.so. Tests under tests/ are added
# when the folder has a CMakeLists.txt.
function(ardentis_package name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ardentis_warnings ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY ARDENTIS_APP_PACKAGES ${name})
  if(ARDENTIS_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
    add_subdirectory(tests)
  endif()
endfunction()

# Qt wants a private runtime folder; without one every test prints a warning.
set(ARDENTIS_TEST_RUNTIME_DIR ${PROJECT_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${ARDENTIS_TEST_RUNTIME_DIR})
file(CHMOD ${ARDENTIS_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# ardentis_test(NAME SOURCES src... [LIBS lib...] [NO_MAIN])
# One GoogleTest executable; its cases are discovered at test time so the
# build does not run test binaries. Qt tests bring their own main (NO_MAIN)
# to create the application object; every test runs on the offscreen platform.
function(ardentis_test name)
  cmake_parse_arguments(ARG "NO_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock ardentis_warnings)
  if(NOT ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    ARDENTIS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ARDENTIS_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The emulator prefix also applies when ctest lists the cases, so Qt test
  # binaries never look for a display, whoever runs ctest.
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "/usr/bin/env;QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${ARDENTIS_TEST_RUNTIME_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in
# name order; each belongs to one package or tool.
function(ardentis_add_subfolders)
  file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(dir ${list_file} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()
