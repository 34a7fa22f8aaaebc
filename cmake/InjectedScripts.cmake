# orvane_injected_scripts(TARGET HEADER NAMESPACE NAME=script ...)
#
# Builds the named scripts for pages (src/injected/<script>.js, bundled by esbuild through
# scripts/build-page.mjs) and adds to TARGET a generated source that defines each NAME, declared
# in HEADER inside NAMESPACE, as the script's text. A change to any injected script rebuilds it.
function(orvane_injected_scripts target header name_space)
  find_program(NODE_EXECUTABLE node REQUIRED)
  file(GLOB ORVANE_INJECTED_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/injected/*.js)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_injected)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_injected.cpp)
  set(scripts)
  set(pairs)
  set(built)
  foreach(entry IN LISTS ARGN)
    string(REPLACE "=" ";" parts ${entry})
    list(GET parts 0 name)
    list(GET parts 1 script)
    list(APPEND scripts ${script})
    list(APPEND pairs ${name}=${dir}/${script}.js)
    list(APPEND built ${dir}/${script}.js)
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    BYPRODUCTS ${built}
    COMMAND ${NODE_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/build-page.mjs --injected ${dir} ${scripts}
    COMMAND orvane_pack_assets --texts ${out} ${header} ${name_space} ${pairs}
    DEPENDS orvane_pack_assets ${ORVANE_INJECTED_SOURCES} ${PROJECT_SOURCE_DIR}/scripts/build-page.mjs
      ${PROJECT_SOURCE_DIR}/scripts/injected_scripts.mjs
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Building the page scripts of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
