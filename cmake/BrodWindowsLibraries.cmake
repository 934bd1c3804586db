# The C libraries the resolver's code links on Windows, cross-built as static
# libraries from Debian's source packages (fetched by scripts/install-deps)
# once per build directory, at configure time so that find_package and
# pkg-config find them like the system's own on Linux.
set(default_sources "$ENV{XDG_CACHE_HOME}")
if(NOT default_sources)
  set(default_sources "$ENV{HOME}/.cache")
endif()
set(BROD_WINDOWS_SOURCES "${default_sources}/brod-windows-sources" CACHE PATH
    "The unpacked Debian source packages of the Windows build's libraries")
set(BROD_WINDOWS_LIBRARIES "${CMAKE_BINARY_DIR}/windows-libraries")

if(NOT EXISTS "${BROD_WINDOWS_LIBRARIES}/.complete")
  message(STATUS "Cross-building the Windows libraries into ${BROD_WINDOWS_LIBRARIES} (once per build directory)")
endif()
execute_process(
  COMMAND "${PROJECT_SOURCE_DIR}/scripts/build-windows-libraries" "${BROD_WINDOWS_SOURCES}" "${BROD_WINDOWS_LIBRARIES}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The Windows libraries could not be built (see the lines above)")
endif()

list(APPEND CMAKE_FIND_ROOT_PATH "${BROD_WINDOWS_LIBRARIES}")
set(ENV{PKG_CONFIG_LIBDIR} "${BROD_WINDOWS_LIBRARIES}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# Static libraries: pkg-config names what they need in turn.
set(PKG_CONFIG_ARGN --static)
# Their headers declare DLL imports unless told the library is static.
add_compile_definitions(XML_STATIC LIBARCHIVE_STATIC YAML_DECLARE_STATIC)

# brod_ship_mime_database(<target>)
# Copies libmagic's compiled type database beside the target's file, where
# the code the target links looks for it on Windows (dirizada/cache/mime_database.h).
function(brod_ship_mime_database target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${BROD_WINDOWS_LIBRARIES}/share/misc/magic.mgc"
            "$<TARGET_FILE_DIR:${target}>/magic.mgc"
    VERBATIM)
endfunction()
