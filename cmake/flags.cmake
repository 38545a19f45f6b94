# The compiler and linker flags of every target: warnings, the sanitizer and
# fuzzer builds, and the hardening distributions give their packages.
#
# Options:
#   RT_WERROR    warnings fail the build (OFF; CI turns it on, where the
#                compilers are known: a newer compiler's new warning must not
#                stop a user's build)
#   RT_SANITIZE  AddressSanitizer and UndefinedBehaviorSanitizer
#   RT_FUZZ      the fuzz targets (clang only; implies RT_SANITIZE)
#   RT_HARDEN    stack protector, stack clash and control-flow protection,
#                fortified libc calls when optimised (unless the flags given
#                choose their own level), PIE and full RELRO with immediate
#                binding (ON; off for packagers who bring all their own
#                flags). The sanitizer builds leave out the fortified calls,
#                which hide accesses from AddressSanitizer.
option(RT_WERROR "Treat compiler warnings as errors" OFF)
option(RT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(RT_FUZZ "Build the fuzz targets in fuzz/ (clang only; implies RT_SANITIZE)" OFF)
option(RT_HARDEN "Build with the hardening flags of distribution packages" ON)

add_compile_options(-Wall -Wextra)
if(RT_WERROR)
    add_compile_options(-Werror)
endif()

# Every sanitizer report ends the program, so undefined behaviour fails its test
# the way a memory error does.
if(RT_SANITIZE OR RT_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()
# The fuzz targets need clang's libFuzzer; all code is built with its coverage
# instrumentation so the fuzzers see which branches of the runtime an input reaches.
set(rt_fuzz_targets OFF)
if(RT_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fsanitize=fuzzer-no-link)
    set(rt_fuzz_targets ON)
elseif(RT_FUZZ)
    message(WARNING "RT_FUZZ needs clang++ (-DCMAKE_CXX_COMPILER=clang++): no fuzz targets are built")
endif()

if(RT_HARDEN)
    include(CheckPIESupported)
    include(CheckCXXCompilerFlag)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    add_compile_options(-fstack-protector-strong)
    # Stack clash protection and control-flow protection (CET) where the
    # compiler and target have them.
    foreach(flag -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "RT_HAS${flag}" supported)
        check_cxx_compiler_flag(${flag} ${supported})
        if(${supported})
            add_compile_options(${flag})
        endif()
    endforeach()
    add_link_options(LINKER:-z,relro LINKER:-z,now)
    # The fortified libc calls, unless the flags given already choose a
    # level (a distribution's -D_FORTIFY_SOURCE=3, or a -U): a second
    # definition would only be a redefinition. The checks need the
    # optimiser's knowledge of object sizes; without optimisation glibc warns
    # and checks nothing, so they go where the build's flags optimise.
    string(TOUPPER "${CMAKE_BUILD_TYPE}" rt_build_type)
    set(rt_given_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${rt_build_type}}")
    string(REGEX MATCHALL "(^| )-O[^ ]*" rt_optimisations "${rt_given_flags}")
    list(POP_BACK rt_optimisations rt_optimisation)
    if(NOT rt_given_flags MATCHES "(^| )-[DU] ?_FORTIFY_SOURCE" AND rt_optimisation
       AND NOT rt_optimisation MATCHES "-O0$" AND NOT (RT_SANITIZE OR RT_FUZZ))
        add_compile_definitions(_FORTIFY_SOURCE=2)
    endif()
endif()
