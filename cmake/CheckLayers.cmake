# Refuses an include that runs up the layers: every `#include "x/..."` of a
# file of src/ must name its own module or one its module may use.
#   cmake -DSRC=<src dir> -DTABLE=<layers table> -DSTAMP=<file> -P CheckLayers.cmake
# The table (written by lyravo_module) sets LAYER_MODULES, LAYER_USES_<m>
# (every module <m> may include, lower layers reached through others too) and
# LAYER_QT_MODULES (the modules that may include Qt headers) and
# LAYER_WAIVED (the includes "file>header" still allowed while the code that
# needs them is being reworked).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/LyravoModuleOf.cmake)
include(${TABLE})

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
list(SORT files)
set(refused "")
set(waivers_used "")
foreach(file IN LISTS files)
  lyravo_module_of(${file} own)
  if(own STREQUAL "main")
    continue()  # the assembly sits above everything
  endif()
  if(NOT own IN_LIST LAYER_MODULES)
    string(APPEND refused "\n  ${file}: the folder is no module of the layer table (src/CMakeLists.txt)")
    continue()
  endif()
  file(STRINGS ${SRC}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    if(line MATCHES "<(Q[A-Za-z0-9_/]*(\\.h)?)>" AND NOT own IN_LIST LAYER_QT_MODULES)
      string(APPEND refused "\n  ${file} includes <${CMAKE_MATCH_1}>; ${own} is plain C++ without Qt")
      continue()
    endif()
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(header ${CMAKE_MATCH_1})
    if(header MATCHES "(^|/)\\.\\./")
      string(APPEND refused "\n  ${file}: \"${header}\" climbs out of its folder; name the header from src/")
      continue()
    endif()
    if(NOT header MATCHES "/")
      continue()  # a header beside the file: the same module
    endif()
    lyravo_module_of(${header} used)
    if(used STREQUAL own OR used IN_LIST LAYER_USES_${own})
      continue()
    endif()
    if("${file}>${header}" IN_LIST LAYER_WAIVED)
      list(APPEND waivers_used "${file}>${header}")
      continue()
    endif()
    if(used STREQUAL "main" OR NOT used IN_LIST LAYER_MODULES)
      set(used "\"${used}\" (no library)")
    endif()
    list(JOIN LAYER_USES_${own} ", " may)
    if(may STREQUAL "")
      set(may "nothing else of ours")
    endif()
    string(APPEND refused "\n  ${file} includes \"${header}\" of ${used}; ${own} may use: ${may}")
  endforeach()
endforeach()

foreach(waiver IN LISTS LAYER_WAIVED)
  if(NOT waiver IN_LIST waivers_used)
    message(STATUS "Layer waiver no longer needed, remove it from src/CMakeLists.txt: ${waiver}")
  endif()
endforeach()

if(refused)
  file(REMOVE ${STAMP})
  message(FATAL_ERROR "These includes cross the layers of src/ (src/CMakeLists.txt):${refused}\n"
    "Move the code to the layer it belongs to, or reach the higher part through a hook.")
endif()
file(WRITE ${STAMP} "layers checked\n")
