# Writes the dynamic list of the symbols the window module takes from the binary: the
# unversioned names it leaves undefined. The binary exports those alone, not its every
# symbol, which keeps its symbol table small and nothing of its own open to interposition.
#
#   cmake -DNM=nm -DMODULE=ludo-window.so -DOUT=ludo-exports.list -P module_exports.cmake
execute_process(COMMAND ${NM} -D --undefined-only --format=posix ${MODULE}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} could not list the undefined symbols of ${MODULE}")
endif()
string(REGEX MATCHALL "(^|\n)[^ @\n]+ [Uw]" names "${symbols}")
set(text "{\n")
foreach(name IN LISTS names)
  string(REGEX REPLACE "^\n?([^ ]+) .*" "\\1" name "${name}")
  string(APPEND text "  ${name};\n")
endforeach()
string(APPEND text "};\n")
# Rewritten only when it changes, so that the binary is linked again only then.
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
