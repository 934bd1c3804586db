# expect_configure(<name> <project> <expected>): configures <project> and
# fails unless it configures when <expected> is "accepted", or is refused
# with a message holding <expected> (line breaks and runs of spaces read as
# one space) otherwise.
function(expect_configure name project expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -G Ninja -S ${project} -B ${project}/build
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "accepted")
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${name}: refused, but it should configure:\n${err}")
    endif()
  elseif(status EQUAL 0)
    message(FATAL_ERROR "${name}: configured, but it should be refused with \"${expected}\"")
  else()
    string(REPLACE "\n" " " flat "${err}")
    string(REGEX REPLACE " +" " " flat "${flat}")
    string(FIND "${flat}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${name}: refused without \"${expected}\":\n${err}")
    endif()
  endif()
  message(STATUS "${name}: ${expected}")
endfunction()
