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

# The sanitizer's leak list lives in scripts/lsan.supp alone; every test
# executable carries it (the test script also hands it to the programs tests
# start).
if(ARDENTIS_TESTS)
  set(ardentis_lsan_list_file ${PROJECT_SOURCE_DIR}/scripts/lsan.supp)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${ardentis_lsan_list_file})
  file(READ ${ardentis_lsan_list_file} ARDENTIS_LSAN_LIST)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/testing/lsan_suppressions.cpp.in
                 ${PROJECT_BINARY_DIR}/generated/lsan_suppressions.cpp @ONLY)
  add_library(ardentis_lsan_suppressions OBJECT ${PROJECT_BINARY_DIR}/generated/lsan_suppressions.cpp)
endif()
set(ARDENTIS_QT_TEST_MAIN ${CMAKE_CURRENT_LIST_DIR}/testing/qt_test_main.cpp)

# The shared Qt test main, one static library per kind of application and
# choice of options, made when a test first asks for it.
function(ardentis_qt_test_main out kind log_all event_loop)
  set(app_core 0)
  set(app_widgets 1)
  set(app_guarded 2)
  set(app_gui 3)
  if(NOT DEFINED app_${kind})
    message(FATAL_ERROR "QT_MAIN takes core, widgets, guarded or gui, not '${kind}'")
  endif()
  set(lib ardentis_test_main_${kind})
  if(log_all)
    string(APPEND lib _log_all)
  endif()
  if(event_loop)
    string(APPEND lib _event_loop)
  endif()
  if(NOT TARGET ${lib})
    add_library(${lib} STATIC ${ARDENTIS_QT_TEST_MAIN})
    target_compile_definitions(${lib} PRIVATE ARDENTIS_TEST_APP=${app_${kind}})
    target_link_libraries(${lib} PUBLIC GTest::gtest Qt6::Core PRIVATE ardentis_warnings)
    if(kind STREQUAL "gui")
      target_link_libraries(${lib} PUBLIC Qt6::Gui)
    elseif(NOT kind STREQUAL "core")
      target_link_libraries(${lib} PUBLIC Qt6::Widgets)
    endif()
    if(kind STREQUAL "guarded")
      target_link_libraries(${lib} PUBLIC platform_engine)
    endif()
    if(log_all)
      target_compile_definitions(${lib} PRIVATE ARDENTIS_TEST_LOG_ALL)
      target_link_libraries(${lib} PUBLIC pkg_core)
    endif()
    if(event_loop)
      target_compile_definitions(${lib} PRIVATE ARDENTIS_TEST_EVENT_LOOP_SCHEDULING)
      target_link_libraries(${lib} PUBLIC pkg_core_ui)
    endif()
  endif()
  set(${out} ${lib} PARENT_SCOPE)
endfunction()

# ardentis_test(NAME SOURCES src... [LIBS lib...]
#               [QT_MAIN core|widgets|guarded|gui [LOG_ALL] [EVENT_LOOP_SCHEDULING]] [NO_MAIN])
# One GoogleTest executable; its cases are discovered at test time so the
# build does not run test binaries. Plain tests use GoogleTest's main; Qt
# tests name the application they need with QT_MAIN (cmake/testing/
# qt_test_main.cpp); NO_MAIN is for an executable that brings its own. Every
# test runs on the offscreen platform.
function(ardentis_test name)
  cmake_parse_arguments(ARG "NO_MAIN;LOG_ALL;EVENT_LOOP_SCHEDULING" "QT_MAIN" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock ardentis_warnings
                        ardentis_lsan_suppressions)
  if(ARG_QT_MAIN)
    ardentis_qt_test_main(main ${ARG_QT_MAIN} "${ARG_LOG_ALL}" "${ARG_EVENT_LOOP_SCHEDULING}")
    target_link_libraries(${name} PRIVATE ${main})
  elseif(ARG_LOG_ALL OR ARG_EVENT_LOOP_SCHEDULING)
    message(FATAL_ERROR "${name}: LOG_ALL and EVENT_LOOP_SCHEDULING go with QT_MAIN")
  elseif(NOT ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    ARDENTIS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ARDENTIS_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The emulator prefix also applies when ctest lists the cases, so Qt test
  # binaries never look for a display, whoever runs ctest.
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "/usr/bin/env;QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${ARDENTIS_TEST_RUNTIME_DIR}")
  # Listing the tests starts the binary; under load that can take seconds.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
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
