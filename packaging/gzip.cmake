# cmake -DIN=<file> -DOUT=<file.gz> -P gzip.cmake
# Compresses the way Debian wants (best ratio, no name or time stamp in the
# header), so the same input always gives the same bytes.
if(NOT IN OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DIN=<file> -DOUT=<file.gz> -P gzip.cmake")
endif()
execute_process(COMMAND gzip -9 -n -c ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "gzip ${IN} failed: ${failed}")
endif()
