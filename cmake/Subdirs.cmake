# Adds every immediate child folder of DIR (relative to the current source folder) that holds a
# CMakeLists.txt, in name order.
function(orvane_add_subdirs dir)
  get_filename_component(base ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ABSOLUTE)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${base} ${base}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${base}/${child}/CMakeLists.txt AND NOT "${base}/${child}" STREQUAL "${CMAKE_CURRENT_SOURCE_DIR}")
      add_subdirectory(${base}/${child})
    endif()
  endforeach()
endfunction()
