# Module helpers. A module is one folder: its *.cpp files (but tests, benchmarks and
# fuzz targets) make one library; its *_test.cpp files make one test program.

# Adds DIR itself (when it has a CMakeLists.txt) and then every sub-folder that has one.
function(veskal_add_subdirectories dir)
  set(full ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  if(NOT IS_DIRECTORY ${full})
    return()
  endif()
  if(EXISTS ${full}/CMakeLists.txt)
    add_subdirectory(${dir})
    return()
  endif()
  file(GLOB children RELATIVE ${full} CONFIGURE_DEPENDS ${full}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${full}/${child})
      veskal_add_subdirectories(${dir}/${child})
    endif()
  endforeach()
endfunction()

# veskal_module(NAME target LABEL label [DEPS lib...] [TEST_DEPS lib...] [SOURCES extra...])
# Headers are included as "<folder>/<file>.hpp" from the repository root.
function(veskal_module)
  cmake_parse_arguments(M "" "NAME;LABEL" "DEPS;TEST_DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_(test|bench|fuzz)\\.cpp$")
  list(APPEND srcs ${M_SOURCES})
  if(srcs)
    add_library(${M_NAME} STATIC ${srcs})
    target_include_directories(${M_NAME} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
  else()
    add_library(${M_NAME} INTERFACE)
    target_include_directories(${M_NAME} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${M_NAME} INTERFACE ${M_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY VESKAL_LIBRARIES ${M_NAME})

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(VESKAL_TESTS AND tests)
    add_executable(${M_NAME}_tests ${tests})
    target_link_libraries(${M_NAME}_tests PRIVATE ${M_NAME} ${M_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${M_NAME}_tests PRIVATE VESKAL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # One CTest entry per program: a process per test case costs more in start-up
    # (sanitizer runtime, tables) than the tests themselves.
    # The test files of a module share one compile: each pulls in GoogleTest and the module's
    # headers, which cost more than the tests themselves (VESKAL_UNITY_TESTS=OFF while editing one).
    set_target_properties(${M_NAME}_tests PROPERTIES UNITY_BUILD ${VESKAL_UNITY_TESTS})
    add_test(NAME ${M_NAME} COMMAND ${M_NAME}_tests --gtest_brief=1)
    set_tests_properties(${M_NAME} PROPERTIES LABELS ${M_LABEL})
  endif()
endfunction()

# veskal_fuzz_targets(library [PREFIX prefix] [DEPS lib...]): with VESKAL_FUZZ (clang only) every
# *_fuzz.cpp of the folder becomes the libFuzzer program <prefix><file name> over the library
# (and DEPS, such as the writers that make its seed inputs), built by
# the target `fuzz`. The source's dictionary (<file name>.dict beside it) is copied next to the
# program as <program>.dict, where scripts/fuzz takes it from whatever the program is called.
function(veskal_fuzz_targets library)
  cmake_parse_arguments(F "" "PREFIX" "DEPS" ${ARGN})
  if(NOT VESKAL_FUZZ)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VESKAL_FUZZ needs clang (configure with CXX=clang++)")
  endif()
  target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
  if(NOT TARGET fuzz)
    add_custom_target(fuzz)
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
  # Globbed so that a new dictionary also re-runs the configuration.
  file(GLOB dictionaries CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.dict)
  foreach(src IN LISTS fuzzers)
    get_filename_component(name ${src} NAME_WE)
    set(program ${F_PREFIX}${name})
    add_executable(${program} ${src})
    target_compile_options(${program} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${program} PRIVATE ${library} ${F_DEPS} -fsanitize=fuzzer)
    add_dependencies(fuzz ${program})
    set(dictionary ${CMAKE_CURRENT_SOURCE_DIR}/${name}.dict)
    if(dictionary IN_LIST dictionaries)
      configure_file(${dictionary} ${CMAKE_CURRENT_BINARY_DIR}/${program}.dict COPYONLY)
    endif()
  endforeach()
endfunction()

# veskal_use_core_data(tests): the test program `tests` reads the compiled Slovenian core data,
# built first, from VESKAL_DATA_CORE_DIR, and, when the build names a compiled full data folder
# (VESKAL_FULL_DATA_DIR), that one from VESKAL_DATA_FULL_DIR. The data compiler's folder is read
# after most others, hence the call deferred to the end of the configuration.
function(veskal_use_core_data tests)
  # Arguments of a deferred call are expanded when it runs: put the name in now.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL veskal_link_core_data [[${tests}]])")
endfunction()
function(veskal_link_core_data tests)
  if(TARGET veskal_data_core AND TARGET ${tests})
    add_dependencies(${tests} veskal_data_core)
    target_compile_definitions(${tests} PRIVATE VESKAL_DATA_CORE_DIR="${CMAKE_BINARY_DIR}/data/core")
  endif()
  if(VESKAL_FULL_DATA_DIR AND TARGET ${tests})
    target_compile_definitions(${tests} PRIVATE VESKAL_DATA_FULL_DIR="${VESKAL_FULL_DATA_DIR}")
  endif()
endfunction()
