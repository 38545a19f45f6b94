# What `cmake --install` puts under the prefix, and the Debian package CPack
# makes of the same files (cmake/layout.cmake names the program's folders):
#   bin/relation-test                      starts the program in the user's data folder
#   libexec/relation-test/relation-test    the program
#   share/relation-test/Video/*.ico        the tree icons the program shows
#   share/applications/<id>.desktop        the desktop menu entry
#   share/metainfo/<id>.metainfo.xml       the AppStream description
#   share/icons/hicolor/32x32/apps/<id>.png  the program's icon for menus
#   share/man/man1/relation-test.1.gz      the manual page
#   share/doc/relation-test/copyright      the licence, in Debian's machine-readable form
#   share/doc/relation-test/changelog.Debian.gz  the release history, in Debian's form
# The last two come from debian/, the source package's folder; a packaging
# tool that installs them itself (debhelper) turns RT_PACKAGE_DOCS off.
# `cmake --install --strip` (and the package) strip the program, with the
# compiler's version notes.
set(rt_app_id org.relationtest.relationtest)
set(rt_desktop_dir ${PROJECT_SOURCE_DIR}/resources/desktop)
set(rt_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/relation-test)
set(rt_menu_icon_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
option(RT_PACKAGE_DOCS "Install the copyright and the Debian changelog into share/doc" ON)

# Every folder below gets files. The install makes those missing 0755,
# whatever the umask of whoever installs or packages: the program is for
# every user.
set(rt_install_folders ${rt_program_dir} ${CMAKE_INSTALL_BINDIR} ${rt_data_dir}
    ${CMAKE_INSTALL_DATADIR}/applications ${CMAKE_INSTALL_DATADIR}/metainfo ${rt_menu_icon_dir}
    ${CMAKE_INSTALL_MANDIR}/man1 $<$<BOOL:${RT_PACKAGE_DOCS}>:${rt_doc_dir}>)
install(CODE "set(rt_install_folders \"${rt_install_folders}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_folders.cmake)

install(TARGETS relation-test RUNTIME DESTINATION ${rt_program_dir})
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${rt_program_dir}/relation-test\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")
install(PROGRAMS ${PROJECT_SOURCE_DIR}/shell/relation-test.sh
    DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME relation-test)
install(DIRECTORY ${PROJECT_BINARY_DIR}/Video DESTINATION ${rt_data_dir} FILES_MATCHING PATTERN "*.ico")
install(FILES ${rt_desktop_dir}/${rt_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${rt_desktop_dir}/${rt_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/${rt_app_id}.png DESTINATION ${rt_menu_icon_dir})
install(FILES ${PROJECT_BINARY_DIR}/relation-test.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(RT_PACKAGE_DOCS)
    install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/changelog.Debian.gz
        DESTINATION ${rt_doc_dir})
endif()

# The menu icon is the frame's own picture, written as PNG by the icon tool.
add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/${rt_app_id}.png
    COMMAND rt_write_icons ${PROJECT_SOURCE_DIR}/resources/icons/WINPYR_ICO.xpm
            ${PROJECT_BINARY_DIR}/${rt_app_id}.png
    DEPENDS rt_write_icons ${PROJECT_SOURCE_DIR}/resources/icons/WINPYR_ICO.xpm
    VERBATIM)
add_custom_target(rt_menu_icon ALL DEPENDS ${PROJECT_BINARY_DIR}/${rt_app_id}.png)

# The manual page and the changelog, compressed as Debian wants them: at the
# highest level and without the time stamp, so a rebuild gives the same bytes.
find_program(RT_GZIP gzip REQUIRED)
set(rt_compressed "")
foreach(pair resources/man/relation-test.1:relation-test.1 debian/changelog:changelog.Debian)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 source)
    list(GET pair 1 name)
    set(uncompressed ${PROJECT_BINARY_DIR}/${name})
    add_custom_command(
        OUTPUT ${uncompressed}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${uncompressed}
        COMMAND ${RT_GZIP} -9nf ${uncompressed}
        DEPENDS ${PROJECT_SOURCE_DIR}/${source}
        VERBATIM)
    list(APPEND rt_compressed ${uncompressed}.gz)
endforeach()
add_custom_target(rt_compressed_docs ALL DEPENDS ${rt_compressed})

# Everything the install rules above take from the build folder: building this
# target alone (scripts/run does) is enough for `cmake --install`.
add_custom_target(rt_installed)
add_dependencies(rt_installed relation-test rt_video_icons rt_menu_icon rt_compressed_docs)

# The package CPack makes is the source package's binary package: its
# version is debian/changelog's newest, its summary, description and the
# dependency no library brings (a font for the windows' text) are
# debian/control's.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog rt_newest_entry LIMIT_COUNT 1)
if(NOT rt_newest_entry MATCHES "^relation-test \\(([^)-]+)-([^)]+)\\)")
    message(FATAL_ERROR "debian/changelog does not begin with relation-test (<version>-<revision>)")
endif()
set(CPACK_PACKAGE_VERSION ${CMAKE_MATCH_1})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
file(READ ${PROJECT_SOURCE_DIR}/debian/control rt_control)
if(NOT rt_control MATCHES "\nDepends: ([^\n]*)\nDescription: ([^\n]*)\n((( [^\n]*)\n?)+)")
    message(FATAL_ERROR "debian/control has no Depends and Description for the package")
endif()
set(rt_depends "${CMAKE_MATCH_1}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_2}")
set(rt_description "${CMAKE_MATCH_3}")
string(REGEX REPLACE ", *\\$\\{[^}]*\\}" "" CPACK_DEBIAN_PACKAGE_DEPENDS "${rt_depends}")
string(REGEX REPLACE "(^|\n) \\.?" "\\1" CPACK_PACKAGE_DESCRIPTION "${rt_description}")
string(STRIP "${CPACK_PACKAGE_DESCRIPTION}" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME relation-test)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# CPack makes the package's top folders itself, after the umask; this script
# makes every folder of the staged tree 0755 before the package is made.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_folders.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Relation Test maintainers <maintainers@relationtest.invalid>")
# dpkg-shlibdeps finds the libraries the program links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The source tarball (cpack --config CPackSourceConfig.cmake) leaves out what
# .gitignore leaves out of the tree and the packaging's build folders; the
# upstream tarball of the source package is made with git archive instead
# (scripts/source-package).
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME relation-test-${CPACK_PACKAGE_VERSION})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_config.cmake)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/\\.git$" "/\\.cache/" "/build/" "/build-[^/]*/" "/obj-[^/]*/"
    "/run-data/" "/fuzz-corpus/" "\\.db$" "\\.db-journal$" "\\.db\\.tmp" "/compile_commands\\.json$"
    "/debian/\\.debhelper/" "/debian/relation-test/" "/debian/tmp/" "/debian/files$"
    "/debian/[^/]*\\.substvars$" "/debian/[^/]*\\.log$" "/debian/debhelper-build-stamp$")
include(CPack)
