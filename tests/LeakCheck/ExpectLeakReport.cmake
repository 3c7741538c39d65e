# Runs PROGRAM and passes only when its leak check failed it for the leak it makes on purpose: its
# tests passed, LeakSanitizer reported a leak allocated in FUNCTION, and the program ended non-zero.
# A crash, a failed test or a leak report without that function fails, each saying so.
execute_process(COMMAND "${PROGRAM}" RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(status EQUAL 0)
  message(FATAL_ERROR "The leak check let a leak made inside the event loop pass.")
endif()
if(NOT output MATCHES "\\[  PASSED  \\] 1 test")
  message(FATAL_ERROR "The program failed before its leak check ran (status ${status}).")
endif()
if(NOT output MATCHES "ERROR: LeakSanitizer: detected memory leaks")
  message(FATAL_ERROR "The program failed without a leak report (status ${status}).")
endif()
if(NOT output MATCHES "Direct leak of 1234 byte\\(s\\) in 1 object\\(s\\) allocated from:[^\n]*\n([^\n]+\n)*[^\n]*${FUNCTION}")
  message(FATAL_ERROR "The leak report does not show the leak made in ${FUNCTION}.")
endif()
