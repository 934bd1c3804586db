# The values fixed when the launcher is built. Each holder header is generated
# from its template beside the holder's sources into generated/, which is on
# every library's include path. An empty value means the build gives none, and
# the holder then reads as std::nullopt for that key.

set(BROD_VERSION "1.1.0-RC3-19-3730cf" CACHE STRING "The launcher's own version")
set(BROD_DEFAULT_JVM_ID "zulu:21" CACHE STRING "JVM id used when a project names none")
set(BROD_JVM_INDEX_VERSION "0.0.4-125-77e06d" CACHE STRING "JVM index version used when a project names none")
set(BROD_JLINE_NATIVE_VERSION "3.29.0" CACHE STRING "Version of the terminal native library")
set(BROD_BIN_PLATFORM "1" CACHE STRING "The binary-platform number")

# Sets <var>_CXX to a C++ std::optional<std::string_view> initialiser for <var>.
function(brod_optional_text var)
  set(value "${${var}}")
  if(value STREQUAL "")
    set(${var}_CXX "std::nullopt" PARENT_SCOPE)
    return()
  endif()
  if(value MATCHES "[\"\\\\\n]")
    message(FATAL_ERROR "${var} must not hold quotes, backslashes or line ends: ${value}")
  endif()
  set(${var}_CXX "std::optional<std::string_view>(\"${value}\")" PARENT_SCOPE)
endfunction()

foreach(var BROD_VERSION BROD_DEFAULT_JVM_ID BROD_JVM_INDEX_VERSION BROD_JLINE_NATIVE_VERSION BROD_BIN_PLATFORM)
  brod_optional_text(${var})
endforeach()

foreach(holder brod/client/build_info brod/client/versions brod/constants/build_info brod/util/build_info)
  configure_file(${PROJECT_SOURCE_DIR}/src/${holder}.h.in ${PROJECT_BINARY_DIR}/generated/${holder}.h @ONLY)
endforeach()
