# Which module a file of src/ belongs to, from its path relative to src/
# ("song/library/Catalogue.h"). The same rule places a source file in its
# library and tells the layer check whose header an include names:
#   app/main.cpp               main         the program's assembly
#   ui/**, **/gui/**           ui           Qt Widgets code
#   platform/**/qt/**          platform_qt  Qt-backed platform stand-ins
#   <folder>/**                <folder>     plain C++ engine module
function(lyravo_module_of path out_var)
  if(path STREQUAL "app/main.cpp")
    set(module main)
  elseif(path MATCHES "^ui/" OR path MATCHES "(^|/)gui/")
    set(module ui)
  elseif(path MATCHES "^platform/(.*/)?qt/")
    set(module platform_qt)
  elseif(path MATCHES "^([^/]+)/")
    set(module ${CMAKE_MATCH_1})
  else()
    set(module "")
  endif()
  set(${out_var} ${module} PARENT_SCOPE)
endfunction()
