# Test binaries of toolkit libraries that lay out text: like quorl_add_test, but with a main that
# creates a QGuiApplication (Qt's font database needs one) and restricts fontconfig to the fonts
# the toolkit registers, so font fallback is the same on every machine.

if(NOT TARGET tk_gui_test_main AND QUORL_BUILD_TESTS)
    find_package(Qt6 REQUIRED COMPONENTS Gui)
    add_library(tk_gui_test_main STATIC ${CMAKE_SOURCE_DIR}/platform/toolkit/testing/gui_test_main.cpp)
    quorl_apply_common(tk_gui_test_main)
    target_link_libraries(tk_gui_test_main PUBLIC Qt6::Gui GTest::gtest GTest::gmock quorl_thread_settling)
    target_compile_definitions(tk_gui_test_main PRIVATE
        TK_FONTS_CONF="${CMAKE_SOURCE_DIR}/platform/toolkit/testing/fonts.conf")
endif()

# tk_add_gui_test(name SOURCES ... DEPS ...)
function(tk_add_gui_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    if(NOT QUORL_BUILD_TESTS)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    quorl_apply_common(${name})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} tk_gui_test_main GTest::gtest GTest::gmock)
    quorl_apply_test_headers(${name})
    quorl_register_test_binary(${name})
endfunction()
