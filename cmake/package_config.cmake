# Read by CPack for each package it makes: the source tarball holds the tree
# at its top, not under the binary package's /usr.
if(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_PACKAGING_INSTALL_PREFIX "")
endif()
