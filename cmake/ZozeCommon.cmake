# Compile settings every target of the project agrees on.
add_library(zoze_common INTERFACE)
target_compile_features(zoze_common INTERFACE cxx_std_20)
target_compile_definitions(zoze_common INTERFACE QT_NO_CONTEXTLESS_CONNECT QT_USE_QSTRINGBUILDER
                                                 QT_NO_KEYWORDS)
target_compile_options(zoze_common INTERFACE -Wall -Wextra $<$<BOOL:${ZOZE_WERROR}>:-Werror>)

# A Qt Test executable, run headless by CTest.
function(zoze_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE zoze_core zoze_testsupport Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name} -platform offscreen)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()
