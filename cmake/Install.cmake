# Where an installed Tarnex puts its files, as a Debian program lays them out: programs in bin,
# the banner page in share/tarnex, the desktop entry, icons, metainfo, manual pages (compressed)
# and bash completion where the desktop and the tools look for them. Two components, one Debian
# package each: "cli" (tarnex-cli, which needs no Qt) and "gui" (tarnex, the window program).
include(GNUInstallDirs)

set(TARNEX_RES ${PROJECT_SOURCE_DIR}/res)
# The two modules, the signing module (src/core) and the banner module (src/banner), live in a
# folder of Tarnex's own, and the program that loads each (tarnex-cli, tarnex) finds it there by
# this path from the folder it runs from. Debian puts such folders under the architecture's
# library folder (/usr/lib/x86_64-linux-gnu/tarnex), whatever the prefix the build was configured
# with.
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(TARNEX_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/tarnex)
else()
    set(TARNEX_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/tarnex)
endif()
file(RELATIVE_PATH TARNEX_SIGNING_MODULE_FROM_BIN /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${TARNEX_PRIVATE_LIBDIR}/tarnex-signing.so)
file(RELATIVE_PATH TARNEX_BANNER_MODULE_FROM_BIN /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${TARNEX_PRIVATE_LIBDIR}/tarnex-banner.so)

install(FILES ${TARNEX_RES}/completion/tarnex-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT cli)
if(TARNEX_BUILD_GUI)
    install(FILES ${TARNEX_RES}/ad.htm DESTINATION ${CMAKE_INSTALL_DATADIR}/tarnex COMPONENT gui)
    install(FILES ${TARNEX_RES}/org.tarnex.Tarnex.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT gui)
    install(FILES ${TARNEX_RES}/org.tarnex.Tarnex.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT gui)
    foreach(size 16 32 48 64 128 256)
        install(FILES ${TARNEX_RES}/images/icons/tarnex-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME tarnex.png COMPONENT gui)
    endforeach()
    install(FILES ${TARNEX_RES}/completion/tarnex
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT gui)
endif()

# Manual pages and the Debian changelog go in compressed, as Debian wants them; the packages
# carry a Debian revision, so the changelog is changelog.Debian.
set(compressed)
foreach(source man/tarnex.1 man/tarnex-cli.1 debian/changelog)
    get_filename_component(name ${source} NAME)
    if(name STREQUAL "changelog")
        set(name changelog.Debian)
    endif()
    set(output ${PROJECT_BINARY_DIR}/compressed/${name}.gz)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/compressed
        COMMAND gzip -9n -c ${TARNEX_RES}/${source} > ${output}
        DEPENDS ${TARNEX_RES}/${source} VERBATIM)
    list(APPEND compressed ${output})
endforeach()
add_custom_target(tarnex_compressed_docs ALL DEPENDS ${compressed})
install(FILES ${PROJECT_BINARY_DIR}/compressed/tarnex-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
install(FILES ${PROJECT_BINARY_DIR}/compressed/changelog.Debian.gz ${TARNEX_RES}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarnex-cli COMPONENT cli)
if(TARNEX_BUILD_GUI)
    install(FILES ${PROJECT_BINARY_DIR}/compressed/tarnex.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT gui)
    install(FILES ${PROJECT_BINARY_DIR}/compressed/changelog.Debian.gz ${TARNEX_RES}/debian/copyright
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarnex COMPONENT gui)
endif()
