# The allocator settings every program the build makes starts with (app/malloc_settings.cpp: glibc
# keeps freed memory for the next allocations instead of handing it back to the system).
#
# Chosen by measurement over linking mimalloc or jemalloc: with their default settings both give
# freed pages back after a short delay, and the decode of bench/json_bench faulted more and ran
# slower than with glibc so set (bench/README.md has the figures). The sanitizer and fuzz builds
# keep the sanitizer's own allocator.

option(QUORL_MALLOC_SETTINGS "Start every program with the allocator settings that keep freed memory" ON)

if(QUORL_MALLOC_SETTINGS AND NOT QUORL_SANITIZE AND NOT QUORL_BUILD_FUZZERS)
    add_library(quorl_malloc_settings OBJECT ${CMAKE_SOURCE_DIR}/app/malloc_settings.cpp)
    target_compile_options(quorl_malloc_settings PRIVATE ${QUORL_WARNING_FLAGS})
endif()

# Links the settings into an executable: an object file, so its initialiser runs in every program
# (a static library's member that nothing refers to would be left out).
function(quorl_link_malloc_settings target)
    if(TARGET quorl_malloc_settings)
        target_link_libraries(${target} PRIVATE quorl_malloc_settings)
    endif()
endfunction()
