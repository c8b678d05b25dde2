# Desktop integration (entry, icons, AppStream metainfo, man page, Debian docs)
# and the CPack settings of the .deb.
include(GNUInstallDirs)

set(QUORBIX_APP_ID org.quorbix.Quorbix)
set(quorbix_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(quorbix_icon_sizes 16 22 24 32 48 64 128 256)

# Directories made on the way get the usual 755, whatever the umask of the
# person installing.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(FILES ${quorbix_packaging_dir}/${QUORBIX_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${quorbix_packaging_dir}/${QUORBIX_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon theme looks icons up by the name in the desktop entry's Icon= key.
install(FILES ${quorbix_packaging_dir}/icons/quorbix.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${QUORBIX_APP_ID}.svg)
# The PNGs are rendered from the SVG by scripts/render-icons.sh and checked in,
# so building needs no SVG renderer.
foreach(size IN LISTS quorbix_icon_sizes)
    install(FILES ${quorbix_packaging_dir}/icons/quorbix-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${QUORBIX_APP_ID}.png)
endforeach()

# Man page and changelog go out compressed with gzip -9n (no name, no time stamp),
# the form Debian policy asks for.
set(quorbix_gz_dir ${CMAKE_BINARY_DIR}/packaging)
set(quorbix_gz_files)
foreach(name quorbix.1 changelog)
    add_custom_command(
        OUTPUT ${quorbix_gz_dir}/${name}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${quorbix_gz_dir}
        COMMAND ${CMAKE_COMMAND} -E copy ${quorbix_packaging_dir}/${name} ${quorbix_gz_dir}/${name}
        COMMAND gzip -9nf ${quorbix_gz_dir}/${name}
        DEPENDS ${quorbix_packaging_dir}/${name}
        COMMENT "Compressing ${name}"
        VERBATIM)
    list(APPEND quorbix_gz_files ${quorbix_gz_dir}/${name}.gz)
endforeach()
add_custom_target(quorbix_docs ALL DEPENDS ${quorbix_gz_files})

install(FILES ${quorbix_gz_dir}/quorbix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# A stripped install (cmake --install --strip, CPACK_STRIP_FILES) also drops the
# compiler's version notes, as Debian's own packages do.
if(CMAKE_OBJCOPY)
    foreach(binary ${CMAKE_INSTALL_BINDIR}/quorbix ${QUORBIX_PRIVATE_LIBDIR}/libquorbix-core.so
            ${QUORBIX_PRIVATE_LIBDIR}/quorbix-window.so)
        install(CODE "
if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${binary}\")
endif()")
    endforeach()
endif()

# The version carries no Debian revision, so this is a native package: its
# changelog is changelog.gz.
install(FILES ${quorbix_packaging_dir}/copyright ${quorbix_gz_dir}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian package: quorbix_<version>_<arch>.deb, dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorbix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorbix developers")
set(CPACK_PACKAGE_CONTACT "The Quorbix developers <developers@quorbix.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "checksum utility for files and text")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorbix is a small desktop checksum utility. For one file it shows an MD
digest (MD5, MD4 or MD2), a SHA digest (SHA-1, SHA-256, SHA-384 or SHA-512)
and the CRC-32, together with the file's path, size and times. For typed or
pasted text it shows the same three values while you type.

Values can be copied to the clipboard, compared against a pasted checksum,
and are checked against checksum lists (SHA256SUMS, *.md5, ...) found beside
the file. The user interface, Qt's own dialogs included, speaks Simplified
Chinese under Chinese and C locales and English under any other. On Wayland
desktops it runs through XWayland, where its window can stay on top.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorbix.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its windowing plugins at run time, so shlibdeps cannot see them.
# The Chinese captions need a CJK font, Qt's own texts (open dialog, message
# box buttons, context menus) its translations; Qt's Wayland plugin serves a
# Wayland session that has no X server (without it the program needs XWayland).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
