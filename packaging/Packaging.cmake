# Installation and the Debian package. `cmake --install` puts the program where a desktop
# finds it: the executable, the menu entry, the icon at the usual sizes, the AppStream
# metadata, the manual page, the help document beside the program's data and the
# package's documentation. `cpack` (scripts/package) makes a .deb of the same files,
# with its dependencies computed from the libraries the program links (dpkg-shlibdeps).

set(ZELKORA_APP_ID org.devodovazar.zelkora)
set(ZELKORA_PACKAGING ${CMAKE_CURRENT_SOURCE_DIR}/packaging)

install(TARGETS zelkora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES assets/Zelkora.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/zelkora)
install(FILES ${ZELKORA_PACKAGING}/${ZELKORA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZELKORA_PACKAGING}/${ZELKORA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
  install(FILES assets/icons/hicolor/${size}x${size}/apps/zelkora.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page and the changelog are installed compressed, reproducibly (no name or
# time in the gzip header).
set(ZELKORA_COMPRESSED)
foreach(document zelkora.1 changelog)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${document}.gz
    COMMAND sh -c "gzip -9nc '${ZELKORA_PACKAGING}/${document}' > '${CMAKE_BINARY_DIR}/${document}.gz'"
    DEPENDS ${ZELKORA_PACKAGING}/${document}
    VERBATIM)
  list(APPEND ZELKORA_COMPRESSED ${CMAKE_BINARY_DIR}/${document}.gz)
endforeach()
add_custom_target(zelkora_documents ALL DEPENDS ${ZELKORA_COMPRESSED})
install(FILES ${CMAKE_BINARY_DIR}/zelkora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ZELKORA_PACKAGING}/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelkora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Devodovazar Lab <iz@zk.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "коммуникационный ретранслятор между двумя последовательными портами")
# The extended description; CPack indents it and marks the empty line.
set(CPACK_PACKAGE_DESCRIPTION
    "Zelkora передаёт каждый байт, принятый одним последовательным портом,
в другой, в обе стороны или в одну, так что устройство на втором порту
работает через модем на первом. Через адаптер Korvane на параллельном порту
программа воспроизводит для второго порта несущую (DCD) и вызов (RI) модема.

Программа живёт в области уведомлений рабочего стола; после сбоя порта она
перезапускает трансляцию сама.")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://zelkora.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The help document is opened with the desktop's opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
# The package is made of what the build already made (scripts/package builds those
# targets), not of everything, tests included, that "all" would build first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
