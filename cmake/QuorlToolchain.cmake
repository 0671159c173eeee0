# Compiler launcher, linker and warning flags shared by every target.

# ccache caches compilations that use precompiled headers only with these sloppiness settings; the
# base directory lets a fresh clone in another folder (as CI makes) reuse the cache.
find_program(QUORL_CCACHE ccache)
if(QUORL_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" "CCACHE_NOHASHDIR=1"
        ${QUORL_CCACHE})
endif()

find_program(QUORL_MOLD mold)
if(QUORL_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_link_options(-fuse-ld=mold)
elseif(QUORL_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_link_options(-fuse-ld=mold)
endif()

set(QUORL_WARNING_FLAGS -Wall -Wextra -Wpedantic)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ 12 reports the storage of std::variant members (QString inside Value) as maybe
    # uninitialised once optimisation inlines their destructors; the warning is a known false
    # positive there and would make every optimised build fail with -Werror.
    list(APPEND QUORL_WARNING_FLAGS -Wno-maybe-uninitialized)
    # Unity builds include .cpp files into one source; g++ then treats anonymous-namespace types
    # used in coroutine frames as if they came from a header and warns about their linkage.
    list(APPEND QUORL_WARNING_FLAGS -Wno-subobject-linkage)
endif()
if(QUORL_WARNINGS_AS_ERRORS)
    list(APPEND QUORL_WARNING_FLAGS -Werror)
endif()

if(QUORL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

