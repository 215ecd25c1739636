# Writes build/exportes.txt: for every target of the build, its type, folder, sources and its
# link lines (LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES). scripts/check-exports reads it to
# tell which folders of app/ each target may include: its own, those of what it links, and
# what those export in turn, and makes each library's include tree from it (below). Include
# it last, once every target exists.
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

# Each library exports its own include tree, build/exportes/<library>/, instead of the whole
# app/ root: the tree holds a link to each header the library owns, at its path under app/,
# so includes stay written from app/ and a source compiles against the headers of its own
# library and of what it links, nothing else. Ownership is scripts/check-exports's rule (a
# header listed among a target's sources, else the target of the source of its name, else its
# folder's), and the same script makes the trees from the file written above. The links point
# into the sources, so an edited header needs no configure; a header added or removed makes
# the next build configure again (the glob below), which brings the trees up to date.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-exports ${CMAKE_BINARY_DIR} --arboles
  OUTPUT_VARIABLE tolvan_con_arbol
  ERROR_VARIABLE tolvan_error_de_arboles
  RESULT_VARIABLE tolvan_arboles_rc)
if(NOT tolvan_arboles_rc EQUAL 0)
  message(FATAL_ERROR "scripts/check-exports --arboles failed (${tolvan_arboles_rc}):\n${tolvan_error_de_arboles}")
elseif(tolvan_error_de_arboles)
  message(WARNING "${tolvan_error_de_arboles}")
endif()
string(STRIP "${tolvan_con_arbol}" tolvan_con_arbol)
string(REPLACE "\n" ";" tolvan_con_arbol "${tolvan_con_arbol}")
foreach(t IN LISTS tolvan_con_arbol)
  get_target_property(tipo ${t} TYPE)
  if(tipo STREQUAL "INTERFACE_LIBRARY")
    set(alcance INTERFACE)
  elseif(tipo STREQUAL "EXECUTABLE")
    set(alcance PRIVATE)
  else()
    set(alcance PUBLIC)
  endif()
  target_include_directories(${t} ${alcance} ${CMAKE_BINARY_DIR}/exportes/${t})
endforeach()
file(GLOB_RECURSE tolvan_cabeceras CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.h)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/scripts/check-exports)

# No target puts the whole app/ root on an include path again: its sources, and whoever links
# it, could include any header of app/ whatever they link.
foreach(t IN LISTS tolvan_todos)
  set(carpetas "")
  get_target_property(origen ${t} SOURCE_DIR)
  foreach(p INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(v ${t} ${p})
    foreach(c IN LISTS v)
      # The folder as the compiler will see it: out of a build-tree wrapper,
      # relative to the target's folder, with "." and ".." steps and trailing slashes gone.
      string(REGEX REPLACE "^\\$<(BUILD_INTERFACE|BUILD_LOCAL_INTERFACE):(.*)>$" "\\2" c "${c}")
      cmake_path(ABSOLUTE_PATH c BASE_DIRECTORY "${origen}" NORMALIZE)
      string(REGEX REPLACE "/+$" "" c "${c}")
      list(APPEND carpetas "${c}")
    endforeach()
  endforeach()
  if("${CMAKE_SOURCE_DIR}/app" IN_LIST carpetas)
    message(SEND_ERROR "${t} puts the whole app/ root on its include path: its own headers come "
                       "with its include tree (build/exportes/${t}/), those of others with linking them")
  endif()
endforeach()
