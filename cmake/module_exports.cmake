# Writes what the window module takes from the binary, from the unversioned C++ names it leaves
# undefined: the engine's functions and, where the binary carries the C++ runtime, the runtime's.
#
#   OUT       a version script that exports those names alone, under the binary's own version
#             LUDO_1, so that a library that wants libstdc++'s versioned names (a GL driver, say)
#             still gets them from libstdc++ and never from the copy inside the binary
#   REQUIRED  a response file of -Wl,--require-defined=NAME: the link pulls each one in from the
#             static runtime, and fails if it can't
#
#   cmake -DNM=nm -DMODULE=ludo-window.so -DOUT=ludo-exports.map -DREQUIRED=ludo-exports.rsp
#         -P module_exports.cmake
execute_process(COMMAND ${NM} -D --undefined-only --format=posix ${MODULE}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} could not list the undefined symbols of ${MODULE}")
endif()
string(REGEX MATCHALL "(^|\n)[^ @\n]+ [Uw]" names "${symbols}")
set(script "LUDO_1 {\n  global:\n")
set(required "")
foreach(entry IN LISTS names)
  string(REGEX REPLACE "^\n?([^ ]+) ([Uw])$" "\\1" name "${entry}")
  # The C++ names only: the C names are the module's own libraries' (SDL, FreeType) and the
  # toolchain's weak hooks.
  if(NOT name MATCHES "^(_Z|__cxa_|__gxx_|__dynamic_cast$)")
    continue()
  endif()
  string(APPEND script "    ${name};\n")
  string(APPEND required "-Wl,--require-defined=${name}\n")
endforeach()
string(APPEND script "  local: *;\n};\n")
# Rewritten only when they change, so that the binary is linked again only then.
foreach(pair "OUT;script" "REQUIRED;required")
  list(GET pair 0 file)
  list(GET pair 1 var)
  set(old "")
  if(EXISTS ${${file}})
    file(READ ${${file}} old)
  endif()
  if(NOT old STREQUAL "${${var}}")
    file(WRITE ${${file}} "${${var}}")
  endif()
endforeach()
