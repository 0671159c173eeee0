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

# g++ collects its own heap whenever it has grown past a floor of at most 128 MB, and a unity batch
# of this code allocates about 1 GB in all, so the collector runs many times over a live heap of
# hundreds of MB. A floor of 512 MB lets a batch compile with one or two collections: the same
# object code, 6 to 8 per cent less CPU time for a whole build (10 to 15 per cent on the largest
# batches), for about 250 MB more per compile at the peak.
option(QUORL_COMPILER_HEAP_FLOOR "Let g++ grow its heap to 512 MB before it collects garbage" ON)
if(QUORL_COMPILER_HEAP_FLOOR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(--param=ggc-min-heapsize=524288)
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
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # typeid(*pointer) on a smart pointer counts as an expression with side effects to clang (the
    # dereference is a call to operator*), though the call only reads the pointer.
    list(APPEND QUORL_WARNING_FLAGS -Wno-potentially-evaluated-expression)
endif()
# clang before 19 leaves out the sized operator delete (C++14) unless asked; g++ always has it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fsized-deallocation)
endif()

if(QUORL_WARNINGS_AS_ERRORS)
    list(APPEND QUORL_WARNING_FLAGS -Werror)
endif()

if(QUORL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # clang 14 cannot emit the check of calls through mistyped function pointers for a
        # coroutine that is inline or a template ("Cannot represent a difference across
        # sections"); g++ has no such check, so both compilers check the same.
        add_compile_options(-fno-sanitize=function)
    endif()
    # The undefined-behaviour checks give every check site a record of its source place and types,
    # millions of pointers in all. In a position-independent program the loader relocates each one
    # at every start: 16 million relocations and 400 MB of written pages, a second of system time
    # for each editor, command or test binary a test starts. Linked at a fixed address, the records
    # are final in the file and read only where a check fails. (The sources stay position
    # independent, as Qt requires; only this test build drops the shipped program's PIE.)
    add_link_options(-no-pie)
endif()

