# Writes a text file as Windows' programs read it: UTF-8 with LF ends becomes
# code page 932 (what Notepad on a Japanese Windows assumes without a
# byte-order mark) with CR LF ends. A character that code page 932 lacks fails
# the build rather than being lost.
#   cmake -DICONV=iconv -DINPUT=utf8.txt -DOUTPUT=windows.txt -P windows_text.cmake
file(READ "${INPUT}" text)
if(text MATCHES "\r")
  message(FATAL_ERROR "${INPUT}: has a CR already; LF ends expected")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}.crlf" "${text}")
execute_process(COMMAND "${ICONV}" -f UTF-8 -t CP932 -o "${OUTPUT}.tmp" "${OUTPUT}.crlf"
  RESULT_VARIABLE status ERROR_VARIABLE error)
file(REMOVE "${OUTPUT}.crlf")
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}.tmp")
  message(FATAL_ERROR "${INPUT}: not convertible to code page 932: ${error}")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
