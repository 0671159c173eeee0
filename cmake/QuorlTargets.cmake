# One way to declare libraries, executables and test binaries, so that every target gets the same
# include roots, warnings and precompiled headers.

set(QUORL_PCH_HEADERS
    <QString>
    <QStringView>
    <QByteArray>
    <QList>
    <QHash>
    <functional>
    <memory>
    <optional>
    <string>
    <utility>
    <vector>)

# The include roots a target may use follow the layers: code under platform/ sees only platform/,
# code under packages/ also sees packages/, native plug-ins also native/, and the entry point, the
# benchmarks and the fuzz targets see everything. scripts/checks/include_layering then checks each
# include against the target's own link closure.
function(quorl_include_roots_for out_var source_dir)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source_dir})
    if(relative MATCHES "^platform(/|$)")
        set(roots platform)
    elseif(relative MATCHES "^packages(/|$)")
        set(roots platform packages)
    elseif(relative MATCHES "^native(/|$)")
        set(roots platform packages native)
    else()
        set(roots platform packages native app)
    endif()
    list(TRANSFORM roots PREPEND ${CMAKE_SOURCE_DIR}/)
    set(${out_var} ${roots} PARENT_SCOPE)
endfunction()

# Precompiled headers: every target of a build uses one of two, each compiled once, because a
# precompiled header per target costs more to build than it saves. quorl_pch holds the Qt and standard
# headers every target uses; quorl_test_pch adds GoogleTest and the printers of Qt's types
# (platform/testing/qt_printers.h), so every test source sees them before any test code. The compiler
# uses a precompiled header only for sources compiled with the same code-generation options (-f...)
# and macros it reads, which holds for every target made by the functions below: they differ only in
# include folders and in macros none of these headers reads. -Winvalid-pch (which the CI build turns
# into an error) reports a target that breaks this. The fuzz build gives some libraries sanitizer options of their own, so
# there each target compiles its own.
set(QUORL_TEST_PCH_HEADERS ${QUORL_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>
    "${CMAKE_SOURCE_DIR}/platform/testing/qt_printers.h")
set(QUORL_COMMON_DEFINITIONS QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)
# Options every target compiles with, so that executables and libraries share the precompiled
# headers: -fPIC after CMake's -fPIE for executables (Qt needs -fPIC code and adds it to whatever links
# it anyway), and -pthread (which defines _REENTRANT), which pkg-config hands to the targets that use
# some C libraries (librsvg).
set(QUORL_COMMON_OPTIONS ${QUORL_WARNING_FLAGS} -fPIC -pthread)

# Defines the targets that own the shared precompiled headers (call once, after find_package).
function(quorl_add_precompiled_headers)
    if(QUORL_NO_PCH OR QUORL_BUILD_FUZZERS)
        return()
    endif()
    # CMake attaches a precompiled header only to a target with a source of its language.
    set(source ${CMAKE_BINARY_DIR}/quorl_pch.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The owner of the shared precompiled headers.\n")
    add_library(quorl_pch OBJECT ${source})
    target_compile_options(quorl_pch PRIVATE ${QUORL_COMMON_OPTIONS})
    target_compile_definitions(quorl_pch PRIVATE ${QUORL_COMMON_DEFINITIONS})
    target_link_libraries(quorl_pch PRIVATE Qt6::Core)
    target_precompile_headers(quorl_pch PRIVATE ${QUORL_PCH_HEADERS})
    if(QUORL_BUILD_TESTS)
        add_library(quorl_test_pch OBJECT ${source})
        target_compile_options(quorl_test_pch PRIVATE ${QUORL_COMMON_OPTIONS})
        target_compile_definitions(quorl_test_pch PRIVATE ${QUORL_COMMON_DEFINITIONS})
        target_link_libraries(quorl_test_pch PRIVATE Qt6::Core GTest::gtest GTest::gmock)
        target_precompile_headers(quorl_test_pch PRIVATE ${QUORL_TEST_PCH_HEADERS})
    endif()
endfunction()

# quorl_use_precompiled_headers(target kind): kind is quorl_pch or quorl_test_pch. Replaces what the
# target used before, so a test binary first set up as a library-like target switches to the test one.
function(quorl_use_precompiled_headers target kind)
    if(TARGET ${kind})
        set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS)
        set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${kind})
    elseif(kind STREQUAL "quorl_test_pch")
        set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS ${QUORL_TEST_PCH_HEADERS})
    else()
        set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS ${QUORL_PCH_HEADERS})
    endif()
endfunction()

function(quorl_apply_common target)
    quorl_include_roots_for(roots ${CMAKE_CURRENT_SOURCE_DIR})
    target_include_directories(${target} PUBLIC ${roots})
    target_compile_options(${target} PRIVATE ${QUORL_COMMON_OPTIONS})
    target_compile_definitions(${target} PUBLIC ${QUORL_COMMON_DEFINITIONS})
    if(NOT QUORL_NO_PCH)
        quorl_use_precompiled_headers(${target} quorl_pch)
    endif()
endfunction()

# Test sources see GoogleTest's printers of Qt's types before any test code: through the test
# precompiled header, or without precompiled headers through a forced include (ahead of a
# precompiled header, a forced include would keep the compiler from using it at all).
function(quorl_apply_test_headers target)
    if(QUORL_NO_PCH)
        target_compile_options(${target} PRIVATE
            -include ${CMAKE_SOURCE_DIR}/platform/testing/qt_printers.h)
    else()
        quorl_use_precompiled_headers(${target} quorl_test_pch)
    endif()
endfunction()

# Unity builds: a batch compiles the inline code of the headers its sources share once, so larger
# batches compile less in all; the libraries and executables take QUORL_CODE_UNITY_BATCH_SIZE sources
# a batch. Test binaries keep the preset's batch size (CMAKE_UNITY_BUILD_BATCH_SIZE): their sources
# reuse fixture and helper names in anonymous namespaces, which would collide in larger batches.
set(QUORL_CODE_UNITY_BATCH_SIZE 64 CACHE STRING "Sources per unity batch of a library or executable")
function(quorl_use_code_unity_batches target)
    set_property(TARGET ${target} PROPERTY UNITY_BUILD_BATCH_SIZE ${QUORL_CODE_UNITY_BATCH_SIZE})
endfunction()

# quorl_add_library(name SOURCES ... DEPS ... [PRIVATE_DEPS ...]): a static library of one package.
# DEPS are the libraries its headers include (consumers get them too); PRIVATE_DEPS those only its
# sources use.
function(quorl_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    quorl_apply_common(${name})
    quorl_use_code_unity_batches(${name})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# quorl_add_executable(name SOURCES ... DEPS ...)
function(quorl_add_executable name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    quorl_apply_common(${name})
    quorl_use_code_unity_batches(${name})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    quorl_link_malloc_settings(${name})
endfunction()

# What the sanitizer build's leak checker passes over: leaks of system libraries.
set(QUORL_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/platform/testing/lsan_system_libraries.supp)

# quorl_test_environment(out LOCALE locale [PLATFORM qpa]): the environment of a test: the Qt
# platform (offscreen unless given), the locale, and in the sanitizer build the leak checker's list
# of system-library leaks, which the test and every program it starts read.
function(quorl_test_environment out)
    cmake_parse_arguments(ARG "" "LOCALE;PLATFORM" "" ${ARGN})
    if(NOT ARG_PLATFORM)
        set(ARG_PLATFORM offscreen)
    endif()
    set(environment "QT_QPA_PLATFORM=${ARG_PLATFORM}" "LC_ALL=${ARG_LOCALE}")
    if(QUORL_SANITIZE)
        list(APPEND environment "LSAN_OPTIONS=suppressions=${QUORL_LSAN_SUPPRESSIONS}")
    endif()
    set(${out} "${environment}" PARENT_SCOPE)
endfunction()
# The environment of a test registered once, under the C locale.
quorl_test_environment(QUORL_C_TEST_ENVIRONMENT LOCALE C.UTF-8)
# The same for the checks that drive the built program from node to test its sites in a browser:
# in the sanitizer build without the leak checker, whose findings there are not the check's (now
# and then, on a loaded machine, a Qt-internal block at the exit of `quorl site build`; the site
# commands' leaks are checked by app_tests).
set(QUORL_BROWSER_CHECK_ENVIRONMENT ${QUORL_C_TEST_ENVIRONMENT})
if(QUORL_SANITIZE)
    list(APPEND QUORL_BROWSER_CHECK_ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:strict_string_checks=1")
endif()

# quorl_register_test_binary(name): registers the GoogleTest binary `name` with CTest twice: under
# the C locale and under a Russian one (comma as decimal separator), so that nothing user-visible
# may depend on the C locale. The C-locale run carries the label "c-locale-twin": CI, which runs
# every binary once in its sanitizer build, runs the Russian one.
function(quorl_register_test_binary name)
    add_test(NAME ${name} COMMAND ${name})
    add_test(NAME ${name}.ru_RU COMMAND ${name})
    quorl_test_environment(c_environment LOCALE C.UTF-8)
    quorl_test_environment(ru_environment LOCALE ru_RU.UTF-8)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${c_environment}" LABELS c-locale-twin)
    set_tests_properties(${name}.ru_RU PROPERTIES ENVIRONMENT "${ru_environment}")
    quorl_order_by_cost(${name})
    # The g++ sanitizer stage (the ci-asan preset) runs the binaries of the code that parses
    # outside input or manages lifetimes by hand: everything but the toolkit's value, painting,
    # text and component libraries, whose tests are many and mostly arithmetic on values.
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT relative MATCHES "^platform/toolkit/(foundation|painting|text|material|cupertino)(/|$)")
        quorl_run_in_sanitizer_stage(${name})
    endif()
endfunction()

# quorl_add_test(name SOURCES ... DEPS ...): one GoogleTest binary of a package, registered under
# both locales (quorl_register_test_binary).
function(quorl_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    if(NOT QUORL_BUILD_TESTS)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    quorl_apply_common(${name})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} quorl_test_main GTest::gtest GTest::gmock)
    quorl_link_malloc_settings(${name})
    quorl_apply_test_headers(${name})
    quorl_register_test_binary(${name})
endfunction()

# Seconds a test took in the CI stage (the slowest only). CTest starts the costliest tests first,
# but a fresh clone has no record of past runs; without these it starts them in the order they were
# declared, and a two-minute binary started last holds the whole run after the others are done.
set(QUORL_SLOW_TEST_SECONDS
    app_tests=163 agent_cli_outside_tests=132 git_session_tests=66 web_pages_browser_check=63
    agent_cli_tests=55 web_parity_check=42 web_pages_static_check=41 web_render_tests=38
    quorl_git_tests=17 web_server_tests=15 editor_core_tests=15 web_pages_services_check=13
    shell_tests=12 web_pages_theme_check=12 guest_view_plugin_tests=12 agent_chat_tests=11)

# quorl_order_by_cost(name...): gives the tests named (and their Russian-locale copies) the cost
# the table above records for them.
function(quorl_order_by_cost)
    foreach(name ${ARGN})
        foreach(entry ${QUORL_SLOW_TEST_SECONDS})
            if(entry MATCHES "^${name}=([0-9]+)$")
                set_tests_properties(${name} PROPERTIES COST ${CMAKE_MATCH_1})
                if(TEST ${name}.ru_RU)
                    set_tests_properties(${name}.ru_RU PROPERTIES COST ${CMAKE_MATCH_1})
                endif()
            endif()
        endforeach()
    endforeach()
endfunction()

# quorl_run_in_sanitizer_stage(name): the g++ sanitizer build (presets ci-asan, target
# sanitized_tests) builds and runs test binary `name`. A binary registered under both locales runs
# under the C one in the optimised build (preset ci) and under the Russian one in the sanitizer
# build (label "sanitizer-stage-only", which the ci preset leaves out). A binary registered once
# runs in both. (CI itself runs every binary once in its clang sanitizer build: preset clang-asan.)
function(quorl_run_in_sanitizer_stage name)
    if(TEST ${name}.ru_RU)
        set_property(TEST ${name}.ru_RU APPEND PROPERTY LABELS sanitized sanitizer-stage-only)
    else()
        set_property(TEST ${name} APPEND PROPERTY LABELS sanitized)
    endif()
    set_property(GLOBAL APPEND PROPERTY QUORL_SANITIZED_TESTS ${name})
endfunction()

# sanitized_tests: builds the test binaries labelled "sanitized" (call once, after every package).
function(quorl_add_sanitized_tests_target)
    get_property(tests GLOBAL PROPERTY QUORL_SANITIZED_TESTS)
    if(tests)
        add_custom_target(sanitized_tests DEPENDS ${tests})
    endif()
endfunction()

# quorl_optimise_sanitized_libraries(): compiles the libraries named in
# QUORL_SANITIZED_OPTIMISED_LIBRARIES at -O1 in a sanitizer build whose other code is compiled at
# -O0. The sanitizers check these libraries' code as before; what -O1 removes is the cost of the
# uninlined small functions (Value's variant, the markup reader, the layout and paint loops) that
# every test program and every editor a window test starts runs millions of times. clang refuses a
# precompiled header made at another optimisation level, so these share one made at -O1.
function(quorl_optimise_sanitized_libraries)
    if(NOT QUORL_SANITIZE OR NOT QUORL_SANITIZED_OPTIMISED_LIBRARIES)
        return()
    endif()
    if(TARGET quorl_pch)
        add_library(quorl_pch_optimised OBJECT ${CMAKE_BINARY_DIR}/quorl_pch.cpp)
        target_compile_options(quorl_pch_optimised PRIVATE ${QUORL_COMMON_OPTIONS} -O1)
        target_compile_definitions(quorl_pch_optimised PRIVATE ${QUORL_COMMON_DEFINITIONS})
        target_link_libraries(quorl_pch_optimised PRIVATE Qt6::Core)
        target_precompile_headers(quorl_pch_optimised PRIVATE ${QUORL_PCH_HEADERS})
    endif()
    foreach(target IN LISTS QUORL_SANITIZED_OPTIMISED_LIBRARIES)
        if(NOT TARGET ${target})
            message(FATAL_ERROR "QUORL_SANITIZED_OPTIMISED_LIBRARIES names ${target}, which is no target")
        endif()
        target_compile_options(${target} PRIVATE -O1)
        if(TARGET quorl_pch_optimised)
            set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM quorl_pch_optimised)
        endif()
    endforeach()
endfunction()
