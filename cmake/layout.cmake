# Where `cmake --install` and the package put the program and its read-only
# files, relative to the install prefix; included before the targets, as the
# program finds its installed files from its own place.
#   rt_program_dir   libexec/relation-test: the program
#   rt_data_dir      share/relation-test: its icons (Video/) and help file
include(GNUInstallDirs)
file(RELATIVE_PATH rt_program_dir ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/relation-test)
file(RELATIVE_PATH rt_data_dir ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_DATADIR}/relation-test)
# The two as compile definitions, for the code that finds the installed files
# and its tests.
set(rt_layout_definitions "RT_PROGRAM_DIR=\"${rt_program_dir}\"" "RT_DATA_DIR=\"${rt_data_dir}\"")
