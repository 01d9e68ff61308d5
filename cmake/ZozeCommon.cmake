# Compile settings every target of the project agrees on.
add_library(zoze_common INTERFACE)
target_compile_features(zoze_common INTERFACE cxx_std_20)
target_compile_definitions(zoze_common INTERFACE QT_NO_CONTEXTLESS_CONNECT QT_USE_QSTRINGBUILDER
                                                 QT_NO_KEYWORDS)
target_compile_options(zoze_common INTERFACE -Wall -Wextra -Wold-style-cast -Woverloaded-virtual
                                             -Wnon-virtual-dtor -Wshadow -pedantic
                                             $<$<BOOL:${ZOZE_WERROR}>:-Werror>)

# The program's own code converts between bytes and text only where it says which encoding:
# an 8-bit literal does not silently become a QString, nor a QString a char*. Given per target
# (not through zoze_common) because the tests' tables of literal cases are exempt.
function(zoze_strict_text target)
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
endfunction()

# A Qt Test executable, run headless by CTest.
function(zoze_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE zoze_common Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name} -platform offscreen)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()

# The test command's second build: every target under AddressSanitizer and
# UndefinedBehaviorSanitizer, stopping at the first finding; with ZOZE_FUZZ (clang) the code is
# also instrumented for the libFuzzer targets under tests/fuzz.
option(ZOZE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZOZE_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(ZOZE_SANITIZE OR ZOZE_FUZZ)
  set(zoze_sanitizers address,undefined)
  target_compile_options(zoze_common INTERFACE -fsanitize=${zoze_sanitizers} -fno-sanitize-recover=all
                                               -fno-omit-frame-pointer)
  target_link_options(zoze_common INTERFACE -fsanitize=${zoze_sanitizers})
endif()
if(ZOZE_FUZZ)
  target_compile_options(zoze_common INTERFACE -fsanitize=fuzzer-no-link)
endif()

# The process allocator. The program makes and releases small texts by the hundred thousand (a
# catalogue's cells, a report's figures); mimalloc serves them at a fraction of the C library's
# cost. Every executable links it ahead of the C library so that every library's allocations go
# through it; the sanitizer build keeps the sanitizers' own allocator. Linux only: elsewhere the
# program keeps the system's allocator.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  option(ZOZE_MIMALLOC "Link mimalloc as the process allocator" ON)
else()
  option(ZOZE_MIMALLOC "Link mimalloc as the process allocator" OFF)
endif()
if(ZOZE_MIMALLOC AND NOT (ZOZE_SANITIZE OR ZOZE_FUZZ))
  find_library(ZOZE_MIMALLOC_LIBRARY NAMES mimalloc REQUIRED)
  # Kept even though no code names it: it is linked for the symbols it replaces.
  set(CMAKE_LINK_LIBRARY_USING_NO_AS_NEEDED "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>"
      "LINKER:--pop-state")
  set(CMAKE_LINK_LIBRARY_USING_NO_AS_NEEDED_SUPPORTED TRUE)
  target_link_libraries(zoze_common INTERFACE "$<LINK_LIBRARY:NO_AS_NEEDED,${ZOZE_MIMALLOC_LIBRARY}>")
endif()

# The programs are built as Debian builds its packages: dpkg-buildflags' hardening (stack
# protector, fortified C library calls, format checks, full RELRO with immediate binding). Its
# optimisation and debug flags are left to the build type. The sanitizer builds have their own.
option(ZOZE_HARDENING "Build with dpkg-buildflags' hardening flags" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(ZOZE_HARDENING AND DPKG_BUILDFLAGS AND NOT (ZOZE_SANITIZE OR ZOZE_FUZZ))
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE zoze_flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(zoze_flags UNIX_COMMAND "${zoze_flags}")
    list(FILTER zoze_flags EXCLUDE REGEX "^(-g|-O.*|-ffile-prefix-map=.*)$")
    if(kind STREQUAL "LDFLAGS")
      target_link_options(zoze_common INTERFACE ${zoze_flags})
    else()
      target_compile_options(zoze_common INTERFACE ${zoze_flags})
    endif()
  endforeach()
endif()
