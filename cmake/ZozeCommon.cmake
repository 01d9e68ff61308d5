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
