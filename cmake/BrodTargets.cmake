# Helpers that keep every package folder's CMakeLists.txt to a few lines.

# brod_library(<name> [LAYER <warm|cold|shared>] [PORTABLE] [SOURCES <files...>]
#              [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# One static library per package folder; sources are relative to the folder.
# A folder of headers alone gives an interface library. LAYER says where its
# code runs (see brod_layer); without one a library is cold, so that nothing
# reaches `brod` unless someone said it belongs there. A cold library marked
# PORTABLE has tests that run on Windows too (under Wine); a build without
# the resolver has the warm and shared libraries and those alone.
function(brod_library name)
  cmake_parse_arguments(ARG "PORTABLE" "LAYER" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_LAYER)
    set(ARG_LAYER cold)
  endif()
  if(ARG_LAYER STREQUAL "cold" AND NOT ARG_PORTABLE AND DEFINED BROD_RESOLVER AND NOT BROD_RESOLVER)
    return()
  endif()
  if(NOT ARG_SOURCES)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
  brod_layer(${name} ${ARG_LAYER})
  brod_folder_target(${name} ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
endfunction()

# brod_folder_target(<target> <deps...>)
# Records that a target's sources are the folder it is declared in, with the
# libraries it names, for brod_check_includes. Targets declared outside src/
# (test fixtures) are not checked.
function(brod_folder_target target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder MATCHES "^\\.\\.")
    return()
  endif()
  set_property(TARGET ${target} PROPERTY BROD_FOLDER ${folder})
  set_property(TARGET ${target} PROPERTY BROD_DEPS ${ARGN})
  set_property(GLOBAL APPEND PROPERTY BROD_LIBRARIES ${target})
endfunction()

# brod_layer(<target> <warm|cold|shared>)
# Where a target's code runs: warm is linked into `brod`, cold into the
# resolver module only (with the heavy libraries a warm run must never map),
# shared into both.
function(brod_layer target layer)
  if(NOT layer MATCHES "^(warm|cold|shared)$")
    message(FATAL_ERROR "${target}: the layer \"${layer}\" is none of warm, cold and shared")
  endif()
  set_property(TARGET ${target} PROPERTY BROD_LAYER ${layer})
  set_property(GLOBAL APPEND PROPERTY BROD_LAYERED_TARGETS ${target})
endfunction()

# Fails the configure step when a warm or shared target links a cold library,
# privately or not: that library would land in `brod`. Called once every
# target is defined. Linking is checked one level deep, which covers the
# whole graph since every library in it is checked in turn.
function(brod_check_layers)
  get_property(targets GLOBAL PROPERTY BROD_LAYERED_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(layer ${target} BROD_LAYER)
    if(layer STREQUAL "cold")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    set(kind library)
    if(type STREQUAL "EXECUTABLE")
      set(kind executable)
    endif()
    foreach(link IN LISTS links)
      if(TARGET ${link})
        get_target_property(link_layer ${link} BROD_LAYER)
        if(link_layer STREQUAL "cold")
          message(FATAL_ERROR "The ${layer} ${kind} ${target} links the cold library ${link}, which only the "
                              "resolver module may carry")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# Fails the configure step when the sources of a library include a header of
# another library's folder without depending on that library directly, or
# when libraries depend on each other in a cycle. A folder without a
# CMakeLists.txt of its own is part of the library of the nearest folder
# above it. Headers are owned like sources: a header-only file in a folder
# whose library may not be linked would hide a cycle the linker never sees.
# Includes are read from the text of the files; only quoted includes that
# name a file under src/ count (generated headers belong to no folder).
function(brod_check_includes)
  get_property(libraries GLOBAL PROPERTY BROD_LIBRARIES)
  set(src ${PROJECT_SOURCE_DIR}/src)
  set(folders "")
  foreach(library IN LISTS libraries)
    get_target_property(folder ${library} BROD_FOLDER)
    list(APPEND folders ${folder})
    set_property(GLOBAL APPEND PROPERTY BROD_FOLDER_OWNERS_${folder} ${library})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(problems "")
  foreach(folder IN LISTS folders)
    get_property(owners GLOBAL PROPERTY BROD_FOLDER_OWNERS_${folder})
    set(allowed ${owners})
    foreach(owner IN LISTS owners)
      get_target_property(deps ${owner} BROD_DEPS)
      if(deps)
        list(APPEND allowed ${deps})
      endif()
    endforeach()
    file(GLOB_RECURSE files RELATIVE ${src}/${folder} ${src}/${folder}/*.h ${src}/${folder}/*.cpp)
    foreach(file IN LISTS files)
      # Skip files of a nested folder that is a library of its own.
      get_filename_component(dir ${folder}/${file} DIRECTORY)
      brod_folder_owner(${dir} "${folders}" owner_folder)
      if(NOT owner_folder STREQUAL folder)
        continue()
      endif()
      file(STRINGS ${src}/${folder}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
        if(NOT EXISTS ${src}/${header})
          continue()
        endif()
        get_filename_component(header_dir ${header} DIRECTORY)
        brod_folder_owner(${header_dir} "${folders}" header_folder)
        if(header_folder STREQUAL folder OR NOT header_folder)
          continue()
        endif()
        get_property(header_owners GLOBAL PROPERTY BROD_FOLDER_OWNERS_${header_folder})
        set(found FALSE)
        foreach(header_owner IN LISTS header_owners)
          if(header_owner IN_LIST allowed)
            set(found TRUE)
          endif()
        endforeach()
        if(NOT found)
          list(JOIN owners " or " owner_names)
          list(JOIN header_owners " or " header_owner_names)
          string(CONCAT problem "src/${folder}/${file} includes \"${header}\", but ${owner_names} does not depend "
                                "on ${header_owner_names}")
          list(APPEND problems "${problem}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  foreach(library IN LISTS libraries)
    brod_find_cycle(${library} "" "${libraries}" cycle)
    if(cycle)
      list(JOIN cycle " -> " path)
      list(APPEND problems "the libraries depend on each other in a cycle: ${path}")
      break()
    endif()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Includes and library dependencies disagree:\n  ${text}")
  endif()
endfunction()

# brod_folder_owner(<folder> <library folders> <out>): the nearest folder at
# or above <folder> that has a library, or "" when none has.
function(brod_folder_owner folder library_folders out)
  while(folder AND NOT folder IN_LIST library_folders)
    get_filename_component(folder ${folder} DIRECTORY)
  endwhile()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# brod_find_cycle(<library> <path> <libraries> <out>): a dependency path that
# returns to a library on <path>, starting from <library>; empty when none.
# Each library is explored once per configure run.
function(brod_find_cycle library path libraries out)
  set(${out} "" PARENT_SCOPE)
  if(library IN_LIST path)
    list(FIND path ${library} start)
    list(SUBLIST path ${start} -1 cycle)
    list(APPEND cycle ${library})
    set(${out} "${cycle}" PARENT_SCOPE)
    return()
  endif()
  get_property(done GLOBAL PROPERTY BROD_CYCLE_FREE_${library})
  if(done)
    return()
  endif()
  get_target_property(deps ${library} BROD_DEPS)
  list(APPEND path ${library})
  foreach(dep IN LISTS deps)
    if(dep IN_LIST libraries)
      brod_find_cycle(${dep} "${path}" "${libraries}" cycle)
      if(cycle)
        set(${out} "${cycle}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY BROD_CYCLE_FREE_${library} TRUE)
endfunction()

# brod_resolver_module(<name> OUTPUT_NAME <name> [EXCLUDE_FROM_ALL] SOURCES <files...> [DEPS <targets...>])
# A shared resolver module, built beside `brod` as lib<OUTPUT_NAME>.so (or
# <OUTPUT_NAME>.dll on Windows). It exports its entry alone, and carries the
# module's side of every call.
function(brod_resolver_module name)
  cmake_parse_arguments(ARG "EXCLUDE_FROM_ALL" "OUTPUT_NAME" "SOURCES;DEPS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE brod_resolver_module ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/src/brod/launcher
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    EXCLUDE_FROM_ALL ${ARG_EXCLUDE_FROM_ALL})
  if(WIN32)
    # Only what is marked dllexport is exported (the entry): no automatic
    # export of the rest. The C++ runtime and the thread library are linked
    # in, so the DLL needs no DLL beside it but Windows' own.
    target_link_options(${name} PRIVATE -static -Wl,--exclude-all-symbols -Wl,--gc-sections)
    set_target_properties(${name} PROPERTIES
      PREFIX ""
      RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/src/brod/launcher)
  else()
    set(exports ${PROJECT_SOURCE_DIR}/src/brod/resolver_module/exports.map)
    target_link_options(${name} PRIVATE -Wl,--version-script=${exports} -Wl,--gc-sections)
    set_target_properties(${name} PROPERTIES LINK_DEPENDS ${exports})
  endif()
  brod_layer(${name} cold)
  brod_folder_target(${name} brod_resolver_module ${ARG_DEPS})
endfunction()

# brod_test(<name> SOURCES <files...> DEPS <targets...> [ALONE <tests...>])
# One GoogleTest executable per tested folder, registered with CTest test by
# test. A cross-built one is a single CTest test run through the emulator
# (starting Wine costs more than most whole test executables), but for the
# ALONE tests, which read a value computed once per process and so each get
# a run of their own.
function(brod_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ALONE" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  set(environment "BROD_TEST_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
  if(CMAKE_CROSSCOMPILING)
    # The resolver finds the Windows known folders (the default cache and
    # configuration directories) through powershell.exe, of which Wine has
    # only a stub that prints nothing. The stand-in comes first on Wine's
    # Path and answers with folders of the build directory, so no test reads
    # or fills the user's own.
    brod_windows_path(${PROJECT_BINARY_DIR}/tests/support/power-shell stand_in_folder)
    brod_windows_path(${PROJECT_BINARY_DIR}/known-folders known_folders)
    list(APPEND environment "WINEPATH=${stand_in_folder}"
         "BROD_TEST_KNOWN_FOLDER_3EB685DB-65F9-4CF6-A03A-E3EF65729F3D=${known_folders}\\RoamingAppData"
         "BROD_TEST_KNOWN_FOLDER_F1B32785-6FBA-4FCF-9D55-7B8E7F157091=${known_folders}\\LocalAppData")
    add_dependencies(${name} brod_test_power_shell)
    set(filter "*")
    foreach(test IN LISTS ARG_ALONE)
      add_test(NAME ${name}.${test} COMMAND ${name} --gtest_filter=${test})
      set_tests_properties(${name}.${test} PROPERTIES ENVIRONMENT "${environment}")
    endforeach()
    if(ARG_ALONE)
      list(JOIN ARG_ALONE ":" alone)
      set(filter "*-${alone}")
    endif()
    add_test(NAME ${name} COMMAND ${name} --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  else()
    # Value-parameterised cases carry names of their own; the printed value
    # (raw bytes for a struct) would only follow them.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()

# brod_windows_path(<path> <out>): the Windows form of a path of this
# machine under Wine, on the drive Wine gives the root ("Z:").
function(brod_windows_path path out)
  string(REPLACE "/" "\\" windows "${path}")
  set(${out} "Z:${windows}" PARENT_SCOPE)
endfunction()

# Adds every direct or nested sub-folder of `dir` that has a CMakeLists.txt, so a
# new package folder needs no edit outside itself. Without the resolver, a
# source folder comes in only when it declares a warm, shared or portable
# library. Then, and in a Windows build, a test folder comes in only when its
# source folder (or, for a folder built into the library above it, that
# library's) declares one of those (or it is the shared test support): the tests
# of the other libraries need what Windows has not (a JVM, OpenSSL servers,
# pseudo-terminals), though the libraries themselves build there.
function(brod_add_package_folders dir)
  file(GLOB_RECURSE lists RELATIVE ${dir} ${dir}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(folder ${list_file} DIRECTORY)
    if(dir STREQUAL "${PROJECT_SOURCE_DIR}/src")
      file(READ ${dir}/${list_file} text)
      if(text MATCHES "LAYER (warm|shared)|PORTABLE")
        set_property(GLOBAL APPEND PROPERTY BROD_PORTABLE_FOLDERS ${folder})
      elseif(DEFINED BROD_RESOLVER AND NOT BROD_RESOLVER)
        continue()
      endif()
    elseif((WIN32 OR (DEFINED BROD_RESOLVER AND NOT BROD_RESOLVER)) AND NOT folder STREQUAL "support")
      # A source folder without a CMakeLists.txt of its own (internal/) is
      # built into the library above it, and its tests come in with that one.
      # A test folder of no source folder (e2e/) stays out.
      set(owner ${folder})
      while(owner AND IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${owner} AND NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${owner}/CMakeLists.txt)
        get_filename_component(owner ${owner} DIRECTORY)
      endwhile()
      get_property(portable_folders GLOBAL PROPERTY BROD_PORTABLE_FOLDERS)
      if(NOT owner IN_LIST portable_folders)
        continue()
      endif()
    endif()
    add_subdirectory(${folder})
  endforeach()
endfunction()

# brod_fuzz_target(<name> DEPS <targets...>)
# One libFuzzer target, fuzz_<name>, from tests/fuzz/<name>_fuzz.cpp, with its
# seed corpus in tests/fuzz/corpus/<name>/. The fuzz preset links it with
# libFuzzer (scripts/fuzz runs it); the test build links it with a replaying
# main instead and registers the replay of its corpus as the test
# FuzzCorpus.<name>.
function(brod_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(target fuzz_${name})
  add_executable(${target} ${name}_fuzz.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  if(BROD_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_targets ${target})
  else()
    target_link_libraries(${target} PRIVATE brod_fuzz_replay)
    add_test(NAME FuzzCorpus.${name} COMMAND ${target} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  endif()
endfunction()
