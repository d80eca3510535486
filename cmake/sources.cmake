# What the desktop build (CMakeLists.txt) and the browser build (web/CMakeLists.txt) share:
# the source folders of each layer and the warnings every file is compiled with.
option(LUDO_WERROR "Treat warnings as errors (the presets CI builds turn it on)" OFF)
set(LUDO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wconversion -Wno-sign-conversion)
if(LUDO_WERROR)
  list(APPEND LUDO_WARNINGS -Werror)
endif()

# The engine: no SDL here.
set(LUDO_PLATFORM_DIRS src/platform/engine src/platform/runtime src/platform/scene_data src/platform/ui
    src/platform/audio src/platform/tween src/platform/physics2d src/platform/ads)
# The game's scripts.
set(LUDO_GAME_DIRS src/board src/match src/movement src/tracking src/presentation src/menus src/look)
# The window, the renderer, input and text on SDL2.
set(LUDO_SDL_DIRS src/platform/sdl)
# The command line, autoplay, the match record and main().
set(LUDO_APP_DIRS src/app)

# The .cpp files of these folders below `root`.
function(ludo_sources out root)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB f CONFIGURE_DEPENDS ${root}/${dir}/*.cpp)
    list(APPEND files ${f})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
  # The curve's tables take a square root of a sum of squares, never negative: without errno
  # to set, the compiler can take the roots of a segment's samples together. Its loops over a
  # segment's 32 samples are vectorized and unrolled at -O3 where -O2 leaves most of them one
  # sample at a time (the same float operations in the same order: -O3 reorders none).
  set_source_files_properties(${root}/src/platform/tween/curve.cpp PROPERTIES COMPILE_OPTIONS
                              "-fno-math-errno;$<$<NOT:$<CONFIG:Debug>>:-O3>")
endfunction()
