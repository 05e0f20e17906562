# Source files are collected by folder so that adding a file never needs an
# edit here:
#   src/<module>/**.cpp              plain C++ engine (no Qt at all)
#   src/<module>/**/gui/**.cpp       Qt Widgets code
#   src/ui/**.cpp                    Qt Widgets code
#   src/platform/**/qt/**.cpp        Qt-backed platform stand-ins
#   src/platform/**.cpp (the rest)   plain C++ platform stand-ins
function(lyravo_collect out_var)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND result ${found})
  endforeach()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per folder of tests/.
function(lyravo_test_dir dir)
  set(options GUI)
  cmake_parse_arguments(T "${options}" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  set(name test_${dir})
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    LYRAVO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    LYRAVO_DATA_DIR="${LYRAVO_DATA_DIR}")
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen;JACK_NO_START_SERVER=1")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# A static library that may still be empty while its folder is being filled.
function(lyravo_library name)
  set(srcs ${ARGN})
  if(NOT srcs)
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
endfunction()
