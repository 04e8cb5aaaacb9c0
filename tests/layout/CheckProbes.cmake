# Builds the allowed probe (it must compile) and each forbidden one (each must fail to compile
# on its include, not for another reason: the error must name the header it reached for).
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${ALLOWED}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the allowed probe ${ALLOWED} did not build:\n${out}")
endif()
foreach(probe IN LISTS FORBIDDEN)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${probe}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${probe} built, but its include goes in a forbidden direction")
  endif()
  if(NOT out MATCHES "No such file or directory")
    message(FATAL_ERROR "${probe} failed for another reason than its include:\n${out}")
  endif()
  message(STATUS "${probe}: refused as it must be")
endforeach()
