# Which module a file of src/ belongs to, from its path relative to src/
# ("song/library/Catalogue.h"). The same rule places a source file in its
# library and tells the layer check whose header an include names:
#   app/main.cpp               main         the program's assembly
#   ui/**, **/gui/**           ui           Qt Widgets code
#   platform/**/qt/**          platform_qt  Qt-backed platform stand-ins
#   <folder>/**                the module that declares the folder in its
#                              FOLDERS ("control/keys/**" control_keys)
#   <folder>/**                <folder>     plain C++ engine module
# The declared folders are the global property LYRAVO_FOLDERS, "folder=module"
# pairs in the order the modules list them. With a third argument, the
# declared folder the file lies in (empty when none).
function(lyravo_module_of path out_var)
  set(folder "")
  if(path STREQUAL "app/main.cpp")
    set(module main)
  elseif(path MATCHES "^ui/" OR path MATCHES "(^|/)gui/")
    set(module ui)
  elseif(path MATCHES "^platform/(.*/)?qt/")
    set(module platform_qt)
  elseif(path MATCHES "^([^/]+)/")
    set(module ${CMAKE_MATCH_1})
    get_property(declared GLOBAL PROPERTY LYRAVO_FOLDERS)
    foreach(pair IN LISTS declared)
      string(REPLACE "=" ";" pair "${pair}")
      list(GET pair 0 dir)
      list(GET pair 1 owner)
      string(FIND "${path}" "${dir}/" at)
      if(at EQUAL 0)
        set(module ${owner})
        set(folder ${dir})
        break()
      endif()
    endforeach()
  else()
    set(module "")
  endif()
  set(${out_var} ${module} PARENT_SCOPE)
  if(ARGC GREATER 2)
    set(${ARGV2} "${folder}" PARENT_SCOPE)
  endif()
endfunction()
