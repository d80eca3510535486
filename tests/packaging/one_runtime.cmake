# A window holds one C++ runtime: the one inside the binary, which the window module takes from
# it, while the libraries of the system (a GL driver, say) keep to libstdc++. So neither the
# binary nor the module may need libstdc++.so, and everything the binary defines for others
# carries its own version LUDO_1, which no library linked against libstdc++ asks for (the C
# library's data that the binary copies in are the only exceptions).
#
#   cmake -DOBJDUMP=objdump -DREADELF=readelf -DBINARY=ludo -DMODULE=ludo-window.so -P one_runtime.cmake
foreach(file IN ITEMS ${BINARY} ${MODULE})
  execute_process(COMMAND ${READELF} -d ${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${READELF} could not read ${file}")
  endif()
  if(dynamic MATCHES "NEEDED[^\n]*libstdc\\+\\+")
    message(FATAL_ERROR "${file} needs the shared libstdc++: a window would hold two runtimes")
  endif()
endforeach()
execute_process(COMMAND ${OBJDUMP} -T ${BINARY} OUTPUT_VARIABLE table RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${BINARY}")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(exported 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9a-f]+ " OR line MATCHES "\\*UND\\*")
    continue()
  endif()
  if(line MATCHES "\\(GLIBC_[0-9.]+\\) +(stdout|stderr|stdin|__libc_single_threaded|environ)$")
    continue()
  endif()
  if(NOT line MATCHES "[ (]LUDO_1\\)? ")
    message(FATAL_ERROR "${BINARY} exports a name outside its own version: ${line}")
  endif()
  math(EXPR exported "${exported} + 1")
endforeach()
if(exported EQUAL 0)
  message(FATAL_ERROR "${BINARY} exports nothing for the window module")
endif()
