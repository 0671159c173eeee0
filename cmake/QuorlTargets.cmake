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

function(quorl_apply_common target)
    target_include_directories(${target} PUBLIC ${QUORL_INCLUDE_ROOTS})
    target_compile_options(${target} PRIVATE ${QUORL_WARNING_FLAGS})
    target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
        QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)
    if(NOT QUORL_NO_PCH)
        target_precompile_headers(${target} PRIVATE ${QUORL_PCH_HEADERS})
    endif()
endfunction()

# quorl_add_library(name SOURCES ... DEPS ...): a static library of one package.
function(quorl_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    quorl_apply_common(${name})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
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
    target_compile_options(${name} PRIVATE -include ${CMAKE_SOURCE_DIR}/platform/testing/qt_printers.h)
    add_test(NAME ${name} COMMAND ${name})
    add_test(NAME ${name}.ru_RU COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
    set_tests_properties(${name}.ru_RU PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=ru_RU.UTF-8")
endfunction()
