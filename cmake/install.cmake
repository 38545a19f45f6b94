# What `cmake --install` puts under the prefix, and the Debian package CPack
# makes of the same files:
#   bin/relation-test                      starts the program in the user's data folder
#   libexec/relation-test/relation-test    the program
#   share/relation-test/Video/*.ico        the tree icons the program shows
#   share/applications/<id>.desktop        the desktop menu entry
#   share/metainfo/<id>.metainfo.xml       the AppStream description
#   share/icons/hicolor/32x32/apps/<id>.png  the program's icon for menus
include(GNUInstallDirs)
set(rt_app_id org.relationtest.RelationTest)
set(rt_desktop_dir ${PROJECT_SOURCE_DIR}/resources/desktop)

install(TARGETS relation-test RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/relation-test)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/shell/relation-test.sh
    DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME relation-test)
install(DIRECTORY ${PROJECT_BINARY_DIR}/Video
    DESTINATION ${CMAKE_INSTALL_DATADIR}/relation-test FILES_MATCHING PATTERN "*.ico")
install(FILES ${rt_desktop_dir}/${rt_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${rt_desktop_dir}/${rt_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/${rt_app_id}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)

# The menu icon is the frame's own picture, written as PNG by the icon tool.
add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/${rt_app_id}.png
    COMMAND rt_write_icons ${PROJECT_SOURCE_DIR}/resources/icons/WINPYR_ICO.xpm
            ${PROJECT_BINARY_DIR}/${rt_app_id}.png
    DEPENDS rt_write_icons ${PROJECT_SOURCE_DIR}/resources/icons/WINPYR_ICO.xpm
    VERBATIM)
add_custom_target(rt_menu_icon ALL DEPENDS ${PROJECT_BINARY_DIR}/${rt_app_id}.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME relation-test)
set(CPACK_PACKAGE_VERSION 1.0)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Browse eleven related record files as trees")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Relation Test maintainers <maintainers@relationtest.invalid>")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6printsupport6 (>= 6.4), libsqlite3-0, fonts-dejavu-core")
include(CPack)
