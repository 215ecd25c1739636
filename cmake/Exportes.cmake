# Writes build/exportes.txt: for every target of the build, its type, folder, sources and its
# link lines (LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES). scripts/check-exports reads it to
# tell which folders of app/ each target may include: its own, those of what it links, and
# what those export in turn. Include it last, once every target exists.
function(tolvan_targets_de dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tolvan_targets_de(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

tolvan_targets_de(${CMAKE_SOURCE_DIR} tolvan_todos)
set(tolvan_exportes "")
foreach(t IN LISTS tolvan_todos)
  get_target_property(tipo ${t} TYPE)
  if(NOT tipo MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
    continue()
  endif()
  get_target_property(carpeta ${t} SOURCE_DIR)
  # An interface library's sources are the headers it owns.
  get_target_property(fuentes ${t} SOURCES)
  set(enlaces "")
  if(NOT tipo STREQUAL "INTERFACE_LIBRARY")
    get_target_property(enlaces ${t} LINK_LIBRARIES)
  endif()
  get_target_property(interfaz ${t} INTERFACE_LINK_LIBRARIES)
  foreach(v fuentes enlaces interfaz)
    if(NOT ${v})
      set(${v} "")
    endif()
    # One record a line, its fields split by tabs and its lists by "|".
    string(REPLACE ";" "|" ${v} "${${v}}")
  endforeach()
  string(APPEND tolvan_exportes "${t}\t${tipo}\t${carpeta}\t${fuentes}\t${enlaces}\t${interfaz}\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/exportes.txt "${tolvan_exportes}")
