# Configures small projects on cmake/BrodTargets.cmake and checks that the
# layer check refuses what links a cold library into the warm path, and
# accepts the rest. Run as: cmake -DBROD_SOURCE_DIR=... -DWORK_DIR=... -P layer_check.cmake
include(${CMAKE_CURRENT_LIST_DIR}/expect_configure.cmake)

function(configure_case name links expected)
  set(project ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${project})
  file(WRITE ${project}/empty.cpp "")
  file(WRITE ${project}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(layer_check LANGUAGES CXX)
include(${BROD_SOURCE_DIR}/cmake/BrodTargets.cmake)
brod_library(shared_library LAYER shared SOURCES empty.cpp)
brod_library(cold_library LAYER cold SOURCES empty.cpp DEPS shared_library)
${links}
brod_check_layers()
")
  expect_configure(${name} ${project} "${expected}")
endfunction()

configure_case(warm_links_shared
  "brod_library(warm_library LAYER warm SOURCES empty.cpp DEPS shared_library)" accepted)
configure_case(cold_links_cold_and_shared
  "brod_library(other_cold LAYER cold SOURCES empty.cpp DEPS cold_library shared_library)" accepted)
configure_case(warm_links_cold
  "brod_library(warm_library LAYER warm SOURCES empty.cpp DEPS cold_library)"
  "The warm library warm_library links the cold library cold_library")
configure_case(warm_links_cold_privately
  "brod_library(warm_library LAYER warm SOURCES empty.cpp PRIVATE_DEPS cold_library)"
  "The warm library warm_library links the cold library cold_library")
configure_case(shared_links_cold
  "brod_library(other_shared LAYER shared DEPS cold_library)"
  "The shared library other_shared links the cold library cold_library")
configure_case(executable_links_cold
  "add_executable(tool empty.cpp)\ntarget_link_libraries(tool PRIVATE cold_library)\nbrod_layer(tool warm)"
  "The warm executable tool links the cold library cold_library")
configure_case(warm_links_untagged
  "brod_library(untagged SOURCES empty.cpp)\nbrod_library(warm_library LAYER warm SOURCES empty.cpp DEPS untagged)"
  "The warm library warm_library links the cold library untagged")
configure_case(unknown_layer
  "brod_library(lukewarm LAYER lukewarm SOURCES empty.cpp)"
  "lukewarm: the layer \"lukewarm\" is none of warm, cold and shared")
