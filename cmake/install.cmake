# Installing the game as a desktop application, and packaging it as a .deb with CPack.
#
#   cmake --install build/default --prefix /usr/local
#   cpack --config build/package/CPackConfig.cmake -G DEB    (scripts/package.sh does it all)
#
# Layout under the prefix:
#   bin/ludo
#   lib/ludo/ludo-window.so                        the window backend, opened by bin/ludo for a window
#   share/ludo/assets/{scenes,sounds}              found by the binary from ../share/ludo/assets
#   (the fonts: /usr/share/fonts/truetype/dejavu, of fonts-dejavu-core, a dependency)
#   share/applications/<id>.desktop
#   share/metainfo/<id>.metainfo.xml
#   share/icons/hicolor/scalable/apps/<id>.svg     (+ 256x256/apps/<id>.png when it can be drawn)
#   share/man/man6/ludo.6[.gz]

include(GNUInstallDirs)

set(LUDO_APP_ID "io.github.ludo_studio.Ludo" CACHE STRING "Reverse-DNS application id")
set(LUDO_EXEC_NAME "ludo")
set(LUDO_RELEASE_DATE "2026-12-23" CACHE STRING "Release date of this version (YYYY-MM-DD)")
set(LUDO_PROJECT_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX licence of the game")
set(LUDO_PACKAGE_MAINTAINER "Ludo Studio <maintainers@ludo-studio.example>"
    CACHE STRING "Maintainer named in the .deb")

set(LUDO_SHARE_DIR "${CMAKE_INSTALL_DATADIR}/ludo")
set(LUDO_PACKAGING_OUT "${CMAKE_CURRENT_BINARY_DIR}/packaging")

configure_file(packaging/ludo.desktop.in ${LUDO_PACKAGING_OUT}/${LUDO_APP_ID}.desktop @ONLY)
configure_file(packaging/ludo.metainfo.xml.in
               ${LUDO_PACKAGING_OUT}/${LUDO_APP_ID}.metainfo.xml @ONLY)
configure_file(packaging/ludo.6.in ${LUDO_PACKAGING_OUT}/ludo.6 @ONLY)

# The copyright file. The fonts are Debian's fonts-dejavu-core, with a copyright of its own.
configure_file(packaging/copyright.in ${LUDO_PACKAGING_OUT}/copyright @ONLY)

# --- the program and its assets -------------------------------------------------------------
install(TARGETS ludo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET ludo_window)
  install(TARGETS ludo_window LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/ludo)
endif()
# No fonts: the game reads Debian's fonts-dejavu-core where that package puts them.
install(DIRECTORY assets/scenes assets/sounds DESTINATION ${LUDO_SHARE_DIR}/assets)
install(FILES ${LUDO_PACKAGING_OUT}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --- desktop integration --------------------------------------------------------------------
install(FILES ${LUDO_PACKAGING_OUT}/${LUDO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LUDO_PACKAGING_OUT}/${LUDO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES assets/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${LUDO_APP_ID}.svg)

# A bitmap icon for launchers that take no SVG, drawn from the same SVG with rsvg-convert
# (librsvg2-bin, which scripts/deps.sh installs). It is drawn while configuring, so a
# renderer that is missing or does not work leaves the SVG icon alone and never fails the
# build; a change to the SVG configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/icon.svg)
find_program(LUDO_RSVG_CONVERT rsvg-convert)
set(LUDO_ICON_PNG ${LUDO_PACKAGING_OUT}/${LUDO_APP_ID}-256.png)
file(REMOVE ${LUDO_ICON_PNG})
set(LUDO_ICON_DRAWN OFF)
if(LUDO_RSVG_CONVERT)
  execute_process(COMMAND ${LUDO_RSVG_CONVERT} -w 256 -h 256 -o ${LUDO_ICON_PNG}
                          ${CMAKE_CURRENT_SOURCE_DIR}/assets/icon.svg
                  RESULT_VARIABLE LUDO_ICON_RESULT OUTPUT_QUIET ERROR_VARIABLE LUDO_ICON_ERROR
                  TIMEOUT 60)
  # A PNG signature and a 256 x 256 header, or it is not the icon.
  if(LUDO_ICON_RESULT EQUAL 0 AND EXISTS ${LUDO_ICON_PNG})
    file(READ ${LUDO_ICON_PNG} LUDO_ICON_HEAD LIMIT 24 HEX)
    if(LUDO_ICON_HEAD MATCHES "^89504e470d0a1a0a................0000010000000100$")
      set(LUDO_ICON_DRAWN ON)
    endif()
  endif()
  if(NOT LUDO_ICON_DRAWN)
    string(STRIP "${LUDO_ICON_ERROR}" LUDO_ICON_ERROR)
    message(WARNING "ludo: ${LUDO_RSVG_CONVERT} made no 256x256 PNG of the icon "
                    "(exit ${LUDO_ICON_RESULT}) ${LUDO_ICON_ERROR}; installing the SVG icon only")
    file(REMOVE ${LUDO_ICON_PNG})
  endif()
else()
  message(STATUS "ludo: no rsvg-convert (apt-get install librsvg2-bin); installing the SVG icon only")
endif()
if(LUDO_ICON_DRAWN)
  install(FILES ${LUDO_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
          RENAME ${LUDO_APP_ID}.png)
endif()

# --- manual page, compressed as Debian wants it when gzip is here -----------------------------
find_program(LUDO_GZIP gzip)
if(LUDO_GZIP)
  set(LUDO_MAN_GZ ${LUDO_PACKAGING_OUT}/ludo.6.gz)
  add_custom_command(OUTPUT ${LUDO_MAN_GZ}
                     COMMAND ${LUDO_GZIP} -9 -n -c ${LUDO_PACKAGING_OUT}/ludo.6 > ${LUDO_MAN_GZ}
                     DEPENDS ${LUDO_PACKAGING_OUT}/ludo.6
                     COMMENT "Compressing the manual page")
  add_custom_target(ludo_man_page ALL DEPENDS ${LUDO_MAN_GZ})
  install(FILES ${LUDO_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  install(FILES ${LUDO_PACKAGING_OUT}/ludo.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# --- the installed tree, checked from the test suite -------------------------------------------
if(LUDO_BUILD_TESTS)
  if(TARGET ludo_window)
    set(LUDO_TEST_MODULE 1)
  else()
    set(LUDO_TEST_MODULE 0)
  endif()
  add_test(NAME packaging.install
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/packaging/install_test.sh
                   ${CMAKE_COMMAND} ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR}
                   ${LUDO_APP_ID})
  set_tests_properties(packaging.install PROPERTIES
    TIMEOUT 120
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;LUDO_WINDOW_MODULE_BUILT=${LUDO_TEST_MODULE}")
endif()

if(LUDO_BUILD_TESTS)
  # The browser build's first check; skipped (77) where there is no emscripten.
  add_test(NAME web.build_explains_an_unusable_em_cache
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/scripts/web_build_em_cache_test.sh
                   ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(web.build_explains_an_unusable_em_cache PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
endif()

# --- CPack: the .deb --------------------------------------------------------------------------
set(CPACK_PACKAGE_NAME "ludo")
set(CPACK_PACKAGE_VENDOR "Ludo Studio")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${LUDO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dice race board game for two to four players on one device")
set(CPACK_PACKAGE_DESCRIPTION "\
Ludo is the classic race game for two, three or four people sharing one
screen. Each player rolls the die to bring four pieces out of a coloured
base, once around the board and home, and landing on an opponent sends that
piece back to its base.

It plays with a mouse, a touch screen or the keyboard, and has a headless
mode with automatic play for testing.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "ludo")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LUDO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
find_program(LUDO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(LUDO_DPKG_SHLIBDEPS)
  # The libraries the binary links, with the versions it needs, read off the binary itself.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core") # joined to the libraries found
else()
  message(STATUS "ludo: no dpkg-shlibdeps (dpkg-dev); the .deb lists its libraries by hand")
  if(LUDO_STATIC_CXX_RUNTIME)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libc6 (>= 2.36), libgcc-s1, libsdl2-2.0-0, libfreetype6, fonts-dejavu-core")
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libc6, libstdc++6, libgcc-s1, libsdl2-2.0-0, libfreetype6, fonts-dejavu-core")
  endif()
endif()

include(CPack)
