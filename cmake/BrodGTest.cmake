# GoogleTest: Debian's build for the host, or for a cross build one compiled
# from Debian's source (the googletest package), since Debian ships no
# libraries for the target.
if(CMAKE_CROSSCOMPILING)
  include(FetchContent)
  FetchContent_Declare(googletest SOURCE_DIR /usr/src/googletest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  FetchContent_MakeAvailable(googletest)
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
