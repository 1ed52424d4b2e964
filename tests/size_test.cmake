# Fails when FILE is larger than BOUND bytes; prints its size either way.
file(SIZE "${FILE}" size)
message(STATUS "${FILE}: ${size} bytes, the bound ${BOUND}")
if(size GREATER BOUND)
  message(FATAL_ERROR "${FILE} is ${size} bytes, past its bound of ${BOUND}")
endif()
