# Compiler warnings for every target of ours.
function(larvanto_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion)
  if(LARVANTO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One static library per folder: larvanto_library(name SOURCES ... LIBS ...)
function(larvanto_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  larvanto_warnings(${name})
endfunction()

# One Qt Test executable per unit, run offscreen with the locale pinned.
# larvanto_test(name SOURCES ... LIBS ... [ENVIRONMENT ...])
function(larvanto_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    LARVANTO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    LARVANTO_DIRECTORY_FILE="${PROJECT_BINARY_DIR}/Comuni.mdb")
  larvanto_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C;LC_ALL=C;${ARG_ENVIRONMENT}"
    TIMEOUT 300)
endfunction()

# Benchmarks are built by the testing preset and run on demand, never by ctest.
# larvanto_benchmark(name SOURCES ... LIBS ...)
function(larvanto_benchmark name)
  if(NOT LARVANTO_BENCHMARKS)
    return()
  endif()
  find_package(benchmark REQUIRED)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    LARVANTO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    LARVANTO_DIRECTORY_FILE="${PROJECT_BINARY_DIR}/Comuni.mdb")
  larvanto_warnings(${name})
endfunction()

# Adds each listed subfolder that exists, so areas can grow independently.
macro(larvanto_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endmacro()
