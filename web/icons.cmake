# Draws the installed app's icons from the game's icon (cmake -P, from web/CMakeLists.txt):
#   icon-192.png, icon-512.png      the icon as it is, on its transparent corners
#   icon-maskable-512.png           on a full square of the icon's own green, shrunk so that
#                                   the board stays whole inside any mask a launcher cuts
#   apple-touch-icon.png (180)      on the full square, which iOS rounds itself
# Each PNG is drawn to a temporary file and checked (a PNG of the size asked for) before it
# takes the place of the old one: a broken converter stops the build, never leaves a bad icon.
# With optipng, each is then recompressed without loss: the same pixels in a quarter less.
#   -DRSVG=<rsvg-convert> -DICON=<icon.svg> -DOUT=<folder> -DWORK=<scratch folder>
#   [-DOPTIPNG=<optipng>]
foreach(v RSVG ICON OUT WORK)
  if(NOT ${v})
    message(FATAL_ERROR "icons.cmake: -D${v}= is required")
  endif()
endforeach()

file(READ "${ICON}" svg)
string(REGEX REPLACE "<\\?xml[^>]*\\?>" "" svg "${svg}")
# The icon inside a square of its frame's colour, scaled about the centre (the icon's own
# viewBox is 256 units square).
function(on_square name scale)
  file(WRITE "${WORK}/${name}.svg"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 256 256\" width=\"256\" height=\"256\">\n"
    "<rect width=\"256\" height=\"256\" fill=\"#2e4a3e\"/>\n"
    "<g transform=\"translate(128 128) scale(${scale}) translate(-128 -128)\">\n${svg}</g>\n</svg>\n")
endfunction()

file(MAKE_DIRECTORY "${WORK}" "${OUT}")
# The safe zone of a maskable icon is the centred circle of 80% of its width: the board's
# white square and the die beside it fit inside it at 0.6.
on_square(maskable 0.6)
on_square(square 1)

function(draw src size dest)
  set(tmp "${WORK}/${dest}.tmp")
  file(REMOVE "${tmp}")
  execute_process(COMMAND "${RSVG}" --width=${size} --height=${size} --format=png
                          --output=${tmp} "${src}"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT EXISTS "${tmp}")
    file(REMOVE "${tmp}")
    message(FATAL_ERROR "icons: ${RSVG} could not draw ${dest} from ${src} (exit ${rc}): ${err}")
  endif()
  # A PNG starts with its signature, then the IHDR chunk with the width and the height.
  file(READ "${tmp}" head LIMIT 24 HEX)
  string(APPEND head "000000000000000000000000000000000000000000000000") # a short file fails below
  string(SUBSTRING "${head}" 0 16 signature)
  string(SUBSTRING "${head}" 32 16 dims)
  math(EXPR hex_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REPLACE "0x" "" hex_size "${hex_size}")
  string(LENGTH "${hex_size}" n)
  while(n LESS 8)
    string(PREPEND hex_size "0")
    math(EXPR n "${n} + 1")
  endwhile()
  string(TOLOWER "${hex_size}${hex_size}" want)
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT dims STREQUAL want)
    file(REMOVE "${tmp}")
    message(FATAL_ERROR "icons: ${RSVG} made no ${size}x${size} PNG for ${dest}")
  endif()
  if(OPTIPNG)
    execute_process(COMMAND "${OPTIPNG}" -quiet -o2 "${tmp}" RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      file(REMOVE "${tmp}")
      message(FATAL_ERROR "icons: ${OPTIPNG} could not recompress ${dest} (exit ${rc}): ${err}")
    endif()
  endif()
  file(RENAME "${tmp}" "${OUT}/${dest}")
endfunction()

draw("${ICON}" 192 icon-192.png)
draw("${ICON}" 512 icon-512.png)
draw("${WORK}/maskable.svg" 512 icon-maskable-512.png)
draw("${WORK}/square.svg" 180 apple-touch-icon.png)
