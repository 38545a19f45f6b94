# Which headers a target shows, so that the build keeps the layers.
#
# rt_headers(<target> [PUBLIC <header>...] [PRIVATE <header>...])
#
# Called once for each target, beside its add_library or add_executable.
#
# No target has the source root on its include path. Each header is named
# relative to the folder of the calling CMakeLists.txt and is included
# everywhere by its path from the source root ("runtime/files/files.h"). The
# call writes two header views under <build>/header-views/<target>/, each a
# folder of one-line headers at those paths that include the real header by
# its full path:
#   public/   the PUBLIC headers, the target's contract: on the include path of
#             its users and of its own sources.
#   private/  the PRIVATE headers, its internals: only its own sources see them.
# A header outside every view a target links cannot be included by that
# target's sources, whether it lies above the target's layer or inside another
# target, so such an include fails to compile. The real header is opened by
# its own path, so compiler messages and clang-tidy name the file in the source
# tree. A path relative to the including file ("../x.h") would still find any
# header; every include is written from the source root instead, which
# tests/layers checks.
#
# SQLite's headers lie in the compiler's own folders, where every target finds
# them. A target that does not name SQLite::SQLite3 among its own link
# libraries gets a folder in front of those, whose sqlite3.h stops the compile:
# SQLite stays in the targets that say they use it.
set(rt_header_views ${PROJECT_BINARY_DIR}/header-views)
set(rt_sqlite_stop ${rt_header_views}/sqlite-stop)
foreach(header sqlite3.h sqlite3ext.h)
    file(CONFIGURE OUTPUT ${rt_sqlite_stop}/${header}
         CONTENT "#error \"${header}: SQLite is for the targets that link SQLite::SQLite3\"\n")
endforeach()

# _rt_header_view(<folder> <header>...): the folder holds a forwarding header
# for each header named, and nothing else. A forwarder is rewritten only when
# its text changes, so a new configure recompiles nothing.
function(_rt_header_view folder)
    file(RELATIVE_PATH prefix ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(wanted "")
    foreach(header IN LISTS ARGN)
        set(source ${CMAKE_CURRENT_SOURCE_DIR}/${header})
        if(NOT EXISTS ${source})
            message(FATAL_ERROR "rt_headers: ${prefix}/${header} does not exist")
        endif()
        list(APPEND wanted ${folder}/${prefix}/${header})
        file(CONFIGURE OUTPUT ${folder}/${prefix}/${header} CONTENT "#include \"${source}\"\n")
    endforeach()
    file(GLOB_RECURSE present LIST_DIRECTORIES false ${folder}/*)
    list(REMOVE_ITEM present ${wanted})
    if(present)
        file(REMOVE ${present})
    endif()
endfunction()

function(rt_headers target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "PUBLIC;PRIVATE")
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "rt_headers(${target}): unexpected ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    get_target_property(type ${target} TYPE)
    set(view ${rt_header_views}/${target})
    _rt_header_view(${view}/public ${ARG_PUBLIC})
    _rt_header_view(${view}/private ${ARG_PRIVATE})
    if(type STREQUAL "INTERFACE_LIBRARY")
        if(ARG_PRIVATE)
            message(FATAL_ERROR "rt_headers(${target}): an interface library has no private headers")
        endif()
        target_include_directories(${target} INTERFACE ${view}/public)
    else()
        if(ARG_PUBLIC)
            target_include_directories(${target} PUBLIC ${view}/public)
        endif()
        if(ARG_PRIVATE)
            target_include_directories(${target} PRIVATE ${view}/private)
        endif()
    endif()
endfunction()

# Run at the end of the top folder, once every target is defined and linked:
# the SQLite stop for every compiled target in <folder> and below that does
# not name SQLite::SQLite3 itself.
function(_rt_stop_sqlite folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            get_target_property(links ${target} LINK_LIBRARIES)
            if(NOT "SQLite::SQLite3" IN_LIST links)
                target_include_directories(${target} BEFORE PRIVATE ${rt_sqlite_stop})
            endif()
        endif()
    endforeach()
    get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(below IN LISTS folders)
        _rt_stop_sqlite(${below})
    endforeach()
endfunction()
cmake_language(DEFER CALL _rt_stop_sqlite ${PROJECT_SOURCE_DIR})
