# Refuses a dependency that runs up the layers: every `#include "x/..."` of a
# file of src/ must name its own module or one its module may use, and so must
# every `namespace lyravo::x` it opens (a forward declaration is a dependency
# too; lyravo::x::y belongs to the module that lists the folder x/y).
#   cmake -DSRC=<src dir> -DTABLE=<layers table> -DSTAMP=<file> -P CheckLayers.cmake
# The table (written by lyravo_check_layers) sets LAYER_MODULES; LAYER_USES_<m>,
# every module <m> may use, lower layers reached through others too;
# LAYER_QT_MODULES, the modules that may include Qt headers; LAYER_WAIVED, the
# includes "file>header" and namespaces "file>lyravo::x" still allowed while
# the code that needs them is being reworked; LAYER_FOLDERS_<m>, the folders
# of a module that lists them, lowest first: one of them may include only
# itself and the folders before it, so that the folders of one library form
# layers too and no include cycle runs between them.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/LyravoModuleOf.cmake)
include(${TABLE})

# The place of `folder` among the folders of `module`: -1 when it lists none.
function(folder_rank module folder out_var)
  list(FIND LAYER_FOLDERS_${module} "${folder}" rank)
  set(${out_var} ${rank} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
list(SORT files)
set(refused "")
set(waivers_used "")
foreach(file IN LISTS files)
  lyravo_module_of(${file} own own_folder)
  if(own STREQUAL "main")
    continue()  # the assembly sits above everything
  endif()
  if(NOT own IN_LIST LAYER_MODULES)
    string(APPEND refused "\n  ${file}: the folder is no module of the layer table (src/CMakeLists.txt)")
    continue()
  endif()
  file(STRINGS ${SRC}/${file} lines REGEX "^[ \t]*(#[ \t]*include[ \t]*[\"<]|namespace[ \t]+lyravo::)")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*namespace[ \t]+lyravo::([a-z_0-9]+)(::([a-z_0-9]+))?")
      # lyravo::x is module x's; lyravo::x::y that of the module listing the
      # folder x/y, when one does (lyravo::control::keys, control_keys).
      set(namespace ${CMAKE_MATCH_1})
      set(used ${CMAKE_MATCH_1})
      set(used_folder "")
      if(CMAKE_MATCH_3)
        lyravo_module_of("${CMAKE_MATCH_1}/${CMAKE_MATCH_3}/" folder_module used_folder)
        if(used_folder)
          set(namespace "${CMAKE_MATCH_1}::${CMAKE_MATCH_3}")
          set(used ${folder_module})
        endif()
      endif()
      if(used STREQUAL own)
        folder_rank(${own} "${own_folder}" own_rank)
        folder_rank(${own} "${used_folder}" used_rank)
        if(used_rank GREATER own_rank AND own_rank GREATER -1)
          string(APPEND refused "\n  ${file} opens namespace lyravo::${namespace} of ${used_folder}, listed after "
            "${own_folder} in ${own}: a folder may use only the folders before it, so that they form no cycle")
        endif()
        continue()
      endif()
      if(NOT used IN_LIST LAYER_MODULES OR used IN_LIST LAYER_USES_${own})
        continue()
      endif()
      if("${file}>lyravo::${namespace}" IN_LIST LAYER_WAIVED)
        list(APPEND waivers_used "${file}>lyravo::${namespace}")
        continue()
      endif()
      string(APPEND refused "\n  ${file} opens namespace lyravo::${namespace} of the higher module ${used}")
      continue()
    endif()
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
    lyravo_module_of(${header} used used_folder)
    if(used STREQUAL own)
      folder_rank(${own} "${own_folder}" own_rank)
      folder_rank(${own} "${used_folder}" used_rank)
      if(used_rank GREATER own_rank AND own_rank GREATER -1)
        list(JOIN LAYER_FOLDERS_${own} ", " order)
        string(APPEND refused "\n  ${file} includes \"${header}\" of ${used_folder}, listed after ${own_folder} "
          "in ${own} (${order}): a folder may use only the folders before it, so that they form no cycle")
      endif()
      continue()
    endif()
    if(used IN_LIST LAYER_USES_${own})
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
  message(FATAL_ERROR "These dependencies cross the layers of src/ (src/CMakeLists.txt):${refused}\n"
    "Move the code to the layer it belongs to, or reach the higher part through a hook.")
endif()
file(WRITE ${STAMP} "layers checked\n")
