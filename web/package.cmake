# Finishes the browser build (cmake -P, from web/CMakeLists.txt): writes the service worker
# with the list of the build's files and a cache name made from their content, then
# compresses every file a browser would take compressed, beside it (name.gz, and name.br when
# brotli is there), for scripts/web-serve.sh to send as they are.
#   -DOUT=<folder> -DFILES=<name,...> -DKEEP=<name,...> -DTEMPLATE=<sw.js.in> -DGZIP=<gzip>
#   [-DBROTLI=<brotli>]
cmake_policy(SET CMP0057 NEW) # if(IN_LIST)
foreach(v OUT FILES KEEP TEMPLATE GZIP)
  if(NOT ${v})
    message(FATAL_ERROR "package.cmake: -D${v}= is required")
  endif()
endforeach()

string(REPLACE "," ";" FILES "${FILES}")

# The packager stamps index.js with a random package_uuid on every link, and names the data
# by the build folder's absolute path. Made from the data's content and its own name
# instead, the same sources give the same files, the same validators and the same cache
# name wherever they are built, so a rebuild that changed nothing sends no phone the game
# again (and the download names no folder of the machine that built it).
if(EXISTS "${OUT}/index.js" AND EXISTS "${OUT}/index.data")
  file(READ "${OUT}/index.js" js)
  file(SHA256 "${OUT}/index.data" data_hash)
  string(REGEX REPLACE "package_uuid\":\"[^\"]*\"" "package_uuid\":\"sha256-${data_hash}\""
         stamped "${js}")
  string(REPLACE "${OUT}/index.data" "index.data" stamped "${stamped}")
  if(NOT stamped STREQUAL js)
    file(WRITE "${OUT}/index.js.tmp" "${stamped}")
    file(RENAME "${OUT}/index.js.tmp" "${OUT}/index.js")
  endif()
endif()

# The cache name covers every file; the worker fetches only what the page itself asks for
# (KEEP), and the page once, as "./".
string(REPLACE "," ";" KEEP "${KEEP}")
set(digest "")
set(listed "\"./\"")
foreach(name ${FILES})
  if(NOT EXISTS "${OUT}/${name}")
    message(FATAL_ERROR "package: ${OUT}/${name} is missing")
  endif()
  file(SHA256 "${OUT}/${name}" h)
  string(APPEND digest "${name} ${h}\n")
  if(name IN_LIST KEEP)
    string(APPEND listed ", \"${name}\"")
  endif()
endforeach()
string(SHA256 digest "${digest}")
string(SUBSTRING "${digest}" 0 16 LUDO_BUILD_HASH)
set(LUDO_BUILD_FILES "${listed}")
configure_file("${TEMPLATE}" "${OUT}/sw.js" @ONLY)

# Tries a compressor into a temporary file, so a failure leaves no half-written file behind.
function(compress tool dest)
  set(tmp "${dest}.tmp")
  execute_process(COMMAND ${tool} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_FILE "${tmp}")
  file(SIZE "${tmp}" size)
  if(NOT rc EQUAL 0 OR size EQUAL 0)
    file(REMOVE "${tmp}")
    message(FATAL_ERROR "package: cannot write ${dest}: ${err}")
  endif()
  file(RENAME "${tmp}" "${dest}")
endfunction()

foreach(name ${FILES} sw.js)
  set(f "${OUT}/${name}")
  if(name MATCHES "\\.png$")
    continue() # already compressed
  endif()
  if("${f}" IS_NEWER_THAN "${f}.gz")
    compress("${GZIP};-9;-n;-c;${f}" "${f}.gz")
  endif()
  if(BROTLI)
    if("${f}" IS_NEWER_THAN "${f}.br")
      compress("${BROTLI};-q;11;-c;${f}" "${f}.br")
    endif()
  else()
    file(REMOVE "${f}.br") # an older build's: it would not match this one
  endif()
endforeach()
if(BROTLI)
  message(STATUS "package: cache ludo-${LUDO_BUILD_HASH}; files compressed with gzip and brotli")
else()
  message(STATUS "package: cache ludo-${LUDO_BUILD_HASH}; files compressed with gzip (no brotli)")
endif()
