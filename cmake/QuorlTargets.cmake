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

function(quorl_apply_common target)
    quorl_include_roots_for(roots ${CMAKE_CURRENT_SOURCE_DIR})
    target_include_directories(${target} PUBLIC ${roots})
    target_compile_options(${target} PRIVATE ${QUORL_WARNING_FLAGS})
    target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
        QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)
    if(NOT QUORL_NO_PCH)
        target_precompile_headers(${target} PRIVATE ${QUORL_PCH_HEADERS})
    endif()
endfunction()

# Test sources see GoogleTest's printers of Qt's types (platform/testing/qt_printers.h) before any
# test code. With precompiled headers the printers and GoogleTest are part of the test binary's
# precompiled header: a forced include ahead of it would keep the compiler from using it at all.
function(quorl_apply_test_headers target)
    if(QUORL_NO_PCH)
        target_compile_options(${target} PRIVATE
            -include ${CMAKE_SOURCE_DIR}/platform/testing/qt_printers.h)
    else()
        target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h>
            "${CMAKE_SOURCE_DIR}/platform/testing/qt_printers.h")
    endif()
endfunction()

# quorl_add_library(name SOURCES ... DEPS ... [PRIVATE_DEPS ...]): a static library of one package.
# DEPS are the libraries its headers include (consumers get them too); PRIVATE_DEPS those only its
# sources use.
function(quorl_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    quorl_apply_common(${name})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# quorl_add_executable(name SOURCES ... DEPS ...)
function(quorl_add_executable name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    quorl_apply_common(${name})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# quorl_add_test(name SOURCES ... DEPS ...): one GoogleTest binary of a package, registered with CTest
# twice: under the environment's locale and under a Russian one (comma as decimal separator), so that
# nothing user-visible may depend on the C locale.
function(quorl_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    if(NOT QUORL_BUILD_TESTS)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    quorl_apply_common(${name})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} quorl_test_main GTest::gtest GTest::gmock)
    quorl_apply_test_headers(${name})
    add_test(NAME ${name} COMMAND ${name})
    add_test(NAME ${name}.ru_RU COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
    set_tests_properties(${name}.ru_RU PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=ru_RU.UTF-8")
    # The sanitizer stage of CI runs the binaries of the code that parses outside input or manages
    # lifetimes by hand: everything but the toolkit's value, painting, text and component libraries,
    # whose tests are many and mostly arithmetic on values (kept out to hold CI's time).
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT relative MATCHES "^platform/toolkit/(foundation|painting|text|material|cupertino)(/|$)")
        set_tests_properties(${name} PROPERTIES LABELS sanitized)
        set_property(GLOBAL APPEND PROPERTY QUORL_SANITIZED_TESTS ${name})
    endif()
endfunction()

# sanitized_tests: builds the test binaries labelled "sanitized" (call once, after every package).
function(quorl_add_sanitized_tests_target)
    get_property(tests GLOBAL PROPERTY QUORL_SANITIZED_TESTS)
    if(tests)
        add_custom_target(sanitized_tests DEPENDS ${tests})
    endif()
endfunction()
