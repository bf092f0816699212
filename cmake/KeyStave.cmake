# One static library per layer, its sources globbed so new files need no CMake edits.
set(KEYSTAVE_WARNINGS -Wall -Wextra -Wpedantic)
if(KEYSTAVE_WERROR)
  list(APPEND KEYSTAVE_WARNINGS -Werror)
endif()

function(keystave_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|hpp)$")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    # A layer with no sources yet still carries its dependencies.
    add_library(keystave_${name} INTERFACE)
    target_include_directories(keystave_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(keystave_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(keystave_${name} STATIC ${sources})
  target_include_directories(keystave_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(keystave_${name} PRIVATE ${KEYSTAVE_WARNINGS})
  target_link_libraries(keystave_${name} PUBLIC ${ARG_DEPS})
endfunction()

# One GoogleTest executable per layer, from every *_test.cpp in the folder.
function(keystave_layer_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_compile_options(${name}_tests PRIVATE ${KEYSTAVE_WARNINGS})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name}_tests PRIVATE
      KEYSTAVE_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
      KEYSTAVE_TOOLS_DIR="${PROJECT_BINARY_DIR}/tools")
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} keystave_testing GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}_tests
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60)
endfunction()
