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
  # One value per property: a list value would be split into separate words
  # on its way to ctest.
  set(props ENVIRONMENT QT_QPA_PLATFORM=offscreen ENVIRONMENT_MODIFICATION JACK_NO_START_SERVER=set:1)
  # The tests that start a JACK server of their own have "Jack" in their name
  # (tests/support/DummyJackServer.h sees to it) and run one at a time: servers
  # started at the same moment on a machine whose /dev/shm holds no JACK
  # registry yet (a fresh boot) race to create it, and some fail to start.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-*Jack*" PROPERTIES ${props})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "*Jack*"
    PROPERTIES ${props} RESOURCE_LOCK jack_server)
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

# One static library per module of src/, lyravo_<name>, declared lowest layer
# first and linked to the modules right below it:
#   lyravo_module(song USES i18n)
# The same USES list is the module's place in the layers: a file of the module
# may include headers of, and open the namespace of, its own module and every
# module reached through USES, nothing above or beside it; only a module
# marked QT may include Qt headers. lyravo_check_layers() makes the build
# refuse anything else. WAIVE lists single exceptions, "file>header" or
# "file>lyravo::x" (paths from src/), while the code that needs them is
# reworked; the check says when one is no longer needed.
# A module whose folder is not its name lists its folders, lowest first:
#   lyravo_module(control_keys FOLDERS control/audio control/keys USES control_tempo)
# Inside the module a folder may use the folders listed before it, never one
# listed after it, so that no include cycle runs between its folders either.
include(${CMAKE_CURRENT_LIST_DIR}/LyravoModuleOf.cmake)

function(lyravo_module name)
  cmake_parse_arguments(M "QT" "" "USES;WAIVE;FOLDERS" ${ARGN})
  foreach(dir IN LISTS M_FOLDERS)
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
      message(FATAL_ERROR "lyravo_module(${name}): no folder src/${dir}")
    endif()
    set_property(GLOBAL APPEND PROPERTY LYRAVO_FOLDERS "${dir}=${name}")
  endforeach()
  set_property(GLOBAL PROPERTY LYRAVO_FOLDERS_${name} "${M_FOLDERS}")
  get_property(declared GLOBAL PROPERTY LYRAVO_MODULES)
  set(reach ${M_USES})
  foreach(lower IN LISTS M_USES)
    if(NOT lower IN_LIST declared)
      message(FATAL_ERROR "lyravo_module(${name}): declare ${lower} before the modules that use it")
    endif()
    get_property(below GLOBAL PROPERTY LYRAVO_USES_${lower})
    list(APPEND reach ${below})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set_property(GLOBAL PROPERTY LYRAVO_USES_${name} "${reach}")
  set_property(GLOBAL APPEND PROPERTY LYRAVO_MODULES ${name})
  set_property(GLOBAL APPEND PROPERTY LYRAVO_WAIVED ${M_WAIVE})
  if(M_QT)
    set_property(GLOBAL APPEND PROPERTY LYRAVO_QT_MODULES ${name})
  endif()

  file(GLOB_RECURSE all RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  set(srcs)
  foreach(f IN LISTS all)
    lyravo_module_of(${f} module)
    if(module STREQUAL name)
      list(APPEND srcs ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endif()
  endforeach()
  lyravo_library(lyravo_${name} ${srcs})
  target_include_directories(lyravo_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(lower IN LISTS M_USES)
    target_link_libraries(lyravo_${name} PUBLIC lyravo_${lower})
  endforeach()
  add_dependencies(lyravo_${name} lyravo_layers)
endfunction()

# The build step that refuses an upward include (cmake/CheckLayers.cmake); it
# runs again whenever a file of src/ or the layer table changes.
function(lyravo_check_layers)
  get_property(modules GLOBAL PROPERTY LYRAVO_MODULES)
  get_property(waived GLOBAL PROPERTY LYRAVO_WAIVED)
  get_property(qt GLOBAL PROPERTY LYRAVO_QT_MODULES)
  get_property(folders GLOBAL PROPERTY LYRAVO_FOLDERS)
  set(table "set(LAYER_MODULES \"${modules}\")\nset(LAYER_WAIVED \"${waived}\")\n")
  string(APPEND table "set(LAYER_QT_MODULES \"${qt}\")\n")
  string(APPEND table "set_property(GLOBAL PROPERTY LYRAVO_FOLDERS \"${folders}\")\n")
  foreach(m IN LISTS modules)
    get_property(reach GLOBAL PROPERTY LYRAVO_USES_${m})
    get_property(own_folders GLOBAL PROPERTY LYRAVO_FOLDERS_${m})
    string(APPEND table "set(LAYER_USES_${m} \"${reach}\")\n")
    string(APPEND table "set(LAYER_FOLDERS_${m} \"${own_folders}\")\n")
  endforeach()
  set(table_file ${CMAKE_CURRENT_BINARY_DIR}/layers_table.cmake)
  file(CONFIGURE OUTPUT ${table_file} CONTENT "${table}" @ONLY)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layers_checked.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_CURRENT_SOURCE_DIR} -DTABLE=${table_file}
            -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${files} ${table_file}
            ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake ${CMAKE_SOURCE_DIR}/cmake/LyravoModuleOf.cmake
    COMMENT "Checking that no module of src/ depends on a higher one"
    VERBATIM)
  add_custom_target(lyravo_layers DEPENDS ${stamp})
endfunction()
