# Run by `cmake --install` (and CPack) before any file is installed: makes
# each folder of rt_install_folders (relative to the prefix, or absolute) that
# is missing, with every missing folder above it, 0755 each. The install's
# own folder creation follows the umask of whoever installs (under umask 077
# only the owner could enter them); folders that exist are left as they are.
foreach(folder IN LISTS rt_install_folders)
    if(IS_ABSOLUTE "${folder}")
        set(path "$ENV{DESTDIR}${folder}")
    else()
        set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}")
    endif()
    set(missing "")
    while(NOT IS_DIRECTORY "${path}")
        list(PREPEND missing "${path}")
        get_filename_component(path "${path}" DIRECTORY)
    endwhile()
    foreach(path IN LISTS missing)
        file(MAKE_DIRECTORY "${path}")
        file(CHMOD "${path}" DIRECTORY_PERMISSIONS
             OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endforeach()
endforeach()
