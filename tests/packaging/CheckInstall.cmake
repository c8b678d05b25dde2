# Installs the project into a scratch prefix and checks that the program, the
# desktop entry, the icons and the metainfo land where a desktop looks for them
# and name each other consistently.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -DAPP_ID=<id> -DVERSION=<x.y.z> -P CheckInstall.cmake
cmake_minimum_required(VERSION 3.25)

set(failures)
macro(fail text)
    list(APPEND failures "${text}")
endmacro()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE install_result OUTPUT_QUIET)
if(NOT install_result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${install_result}")
endif()

set(share "${PREFIX}/share")
set(desktop_file "${share}/applications/${APP_ID}.desktop")
set(metainfo_file "${share}/metainfo/${APP_ID}.metainfo.xml")
foreach(path bin/quorbix share/applications/${APP_ID}.desktop share/metainfo/${APP_ID}.metainfo.xml
        share/icons/hicolor/scalable/apps/${APP_ID}.svg share/man/man1/quorbix.1.gz
        share/doc/quorbix/copyright share/doc/quorbix/changelog.gz)
    if(NOT EXISTS "${PREFIX}/${path}")
        fail("missing ${path}")
    endif()
endforeach()
execute_process(COMMAND test -x "${PREFIX}/bin/quorbix" RESULT_VARIABLE not_executable)
if(not_executable)
    fail("bin/quorbix is not executable")
endif()
# The installed program finds its core library and loads its windows' module
# where they were installed: a toolkit option before --version brings the
# windows' side, which answers it once Qt has taken its own words out.
execute_process(COMMAND "${PREFIX}/bin/quorbix" -platform offscreen --version
    RESULT_VARIABLE version_result OUTPUT_VARIABLE version_text ERROR_VARIABLE version_error
    TIMEOUT 60)
if(NOT version_result EQUAL 0 OR NOT version_text MATCHES "^Quorbix ${VERSION}\n")
    fail("the installed program through its windows' module said '${version_text}' "
         "'${version_error}' (${version_result})")
endif()

# Each PNG must really be the size of the folder it sits in: width and height
# are the two big-endian words after the IHDR tag.
foreach(size 16 22 24 32 48 64 128 256)
    set(png "${share}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
    if(NOT EXISTS "${png}")
        fail("missing icon ${size}x${size}")
        continue()
    endif()
    file(READ "${png}" header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 8 width_hex)
    string(SUBSTRING "${header}" 40 8 height_hex)
    math(EXPR width "0x${width_hex}")
    math(EXPR height "0x${height_hex}")
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
        fail("icon ${size}x${size} is not a ${size}x${size} PNG (${width}x${height})")
    endif()
endforeach()

# gzip -n leaves the header's time stamp zero, as Debian wants for
# reproducible packages.
foreach(gz share/man/man1/quorbix.1.gz share/doc/quorbix/changelog.gz)
    if(EXISTS "${PREFIX}/${gz}")
        file(READ "${PREFIX}/${gz}" header LIMIT 8 HEX)
        if(NOT header MATCHES "^1f8b08..00000000$")
            fail("${gz} is not gzip without time stamp (${header})")
        endif()
    endif()
endforeach()

if(EXISTS "${desktop_file}")
    file(STRINGS "${desktop_file}" exec_line REGEX "^Exec=")
    file(STRINGS "${desktop_file}" icon_line REGEX "^Icon=")
    if(NOT exec_line STREQUAL "Exec=quorbix %f")
        fail("desktop entry runs '${exec_line}', not the installed quorbix with a file")
    endif()
    if(NOT icon_line STREQUAL "Icon=${APP_ID}")
        fail("desktop entry names icon '${icon_line}', but the icons are installed as ${APP_ID}")
    endif()
endif()

if(EXISTS "${metainfo_file}")
    file(READ "${metainfo_file}" metainfo)
    foreach(needed "<id>${APP_ID}</id>"
            "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
            "<binary>quorbix</binary>" "<release version=\"${VERSION}\"")
        string(FIND "${metainfo}" "${needed}" at)
        if(at EQUAL -1)
            fail("metainfo lacks ${needed}")
        endif()
    endforeach()
endif()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "install tree problems:\n  ${text}")
endif()
message(STATUS "install tree under ${PREFIX} is complete")
