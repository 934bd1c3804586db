# Configures small projects on cmake/BrodTargets.cmake and checks that the
# include check refuses an include of a library the including one does not
# depend on directly (one that skips a layer, or one that would close a
# cycle), refuses libraries that depend on each other in a cycle, and
# accepts the rest. Run as:
# cmake -DBROD_SOURCE_DIR=... -DWORK_DIR=... -P include_check.cmake

include(${CMAKE_CURRENT_LIST_DIR}/expect_configure.cmake)

# configure_case(<name> <expected> <folder> <deps> <includes> [<folder> <deps> <includes>]...)
# Each library lives in src/<folder>; <deps> and <includes> are lists joined
# with "," ("-" for none). A dependency written "private:<library>" is a
# private one. An include names a header under src/, created by the case
# unless it is written "generated:<header>", which stays absent as a header
# generated into the build tree would be.
function(configure_case name expected)
  set(project ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${project})
  set(folders "")
  set(specs ${ARGN})
  list(LENGTH specs count)
  math(EXPR last "${count} - 1")
  foreach(at RANGE 0 ${last} 3)
    math(EXPR deps_at "${at} + 1")
    math(EXPR includes_at "${at} + 2")
    list(GET specs ${at} folder)
    list(GET specs ${deps_at} deps)
    list(GET specs ${includes_at} includes)
    string(REPLACE "/" "_" library ${folder})
    set(source "")
    if(NOT includes STREQUAL "-")
      string(REPLACE "," ";" includes "${includes}")
      foreach(header IN LISTS includes)
        if(header MATCHES "^generated:(.*)$")
          string(APPEND source "#include \"${CMAKE_MATCH_1}\"\n")
          continue()
        endif()
        string(APPEND source "#include \"${header}\"\n")
        if(NOT EXISTS ${project}/src/${header})
          file(WRITE ${project}/src/${header} "#pragma once\n")
        endif()
      endforeach()
    endif()
    file(WRITE ${project}/src/${folder}/${library}.cpp "${source}")
    set(dep_list "")
    if(NOT deps STREQUAL "-")
      string(REPLACE "," ";" deps "${deps}")
      foreach(dep IN LISTS deps)
        if(dep MATCHES "^private:(.*)$")
          string(APPEND dep_list " PRIVATE_DEPS ${CMAKE_MATCH_1}")
        else()
          string(APPEND dep_list " DEPS ${dep}")
        endif()
      endforeach()
    endif()
    file(WRITE ${project}/src/${folder}/CMakeLists.txt "brod_library(${library} SOURCES ${library}.cpp ${dep_list})\n")
    list(APPEND folders ${folder})
  endforeach()
  list(TRANSFORM folders PREPEND "add_subdirectory(src/")
  list(TRANSFORM folders APPEND ")")
  list(JOIN folders "\n" subdirectories)
  file(WRITE ${project}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(include_check LANGUAGES CXX)
include(${BROD_SOURCE_DIR}/cmake/BrodTargets.cmake)
${subdirectories}
brod_check_includes()
")
  expect_configure(${name} ${project} "${expected}")
endfunction()

configure_case(include_of_a_dependency accepted
  low - -
  high low low/low.h)
configure_case(include_within_the_folder accepted
  low - low/other.h)
configure_case(include_of_a_generated_header accepted
  low - -
  high - generated:low/generated.h)
configure_case(include_through_a_private_dependency accepted
  low - -
  high private:low low/low.h)
configure_case(include_without_a_dependency
  "src/high/high.cpp includes \"low/low.h\", but high does not depend on low"
  low - -
  high - low/low.h)
configure_case(include_that_skips_a_layer
  "src/top/top.cpp includes \"low/low.h\", but top does not depend on low"
  low - -
  middle low -
  top middle low/low.h)
configure_case(include_that_closes_a_cycle
  "src/low/low.cpp includes \"high/high.h\", but low does not depend on high"
  low - high/high.h
  high low -)
configure_case(nested_folder_belongs_to_its_parent accepted
  low - low/inner/inner.h
  high low low/inner/inner.h)
configure_case(nested_folder_include_without_a_dependency
  "src/high/high.cpp includes \"low/inner/inner.h\", but high does not depend on low"
  low - low/inner/inner.h
  high - low/inner/inner.h)
configure_case(nested_library_is_its_own
  "src/low/low.cpp includes \"low/inner/inner.h\", but low does not depend on low_inner"
  low/inner - -
  low - low/inner/inner.h)
configure_case(libraries_in_a_cycle
  "the libraries depend on each other in a cycle: first -> second -> third -> first"
  first second -
  second third -
  third first -)
