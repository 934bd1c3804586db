# Helpers that keep every package folder's CMakeLists.txt to a few lines.

# brod_library(<name> [SOURCES <files...>] [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# One static library per package folder; sources are relative to the folder.
# A folder of headers alone gives an interface library.
function(brod_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# brod_resolver_module(<name> OUTPUT_NAME <name> [EXCLUDE_FROM_ALL] SOURCES <files...> [DEPS <targets...>])
# A shared resolver module, built beside `brod` as lib<OUTPUT_NAME>.so. It
# exports its entry alone, and carries the module's side of every call.
function(brod_resolver_module name)
  cmake_parse_arguments(ARG "EXCLUDE_FROM_ALL" "OUTPUT_NAME" "SOURCES;DEPS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE brod_resolver_module ${ARG_DEPS})
  set(exports ${PROJECT_SOURCE_DIR}/src/brod/resolver_module/exports.map)
  target_link_options(${name} PRIVATE -Wl,--version-script=${exports} -Wl,--gc-sections)
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/src/brod/launcher
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${exports}
    EXCLUDE_FROM_ALL ${ARG_EXCLUDE_FROM_ALL})
endfunction()

# brod_test(<name> SOURCES <files...> DEPS <targets...>)
# One GoogleTest executable per tested folder, registered with CTest test by test.
function(brod_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "BROD_TEST_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
endfunction()

# Adds every direct or nested sub-folder of `dir` that has a CMakeLists.txt, so a
# new package folder needs no edit outside itself.
function(brod_add_package_folders dir)
  file(GLOB_RECURSE lists RELATIVE ${dir} ${dir}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(folder ${list_file} DIRECTORY)
    add_subdirectory(${folder})
  endforeach()
endfunction()
