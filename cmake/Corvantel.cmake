# Warnings for our own code only; outside headers come in as SYSTEM includes.
add_library(corvantel_warnings INTERFACE)
target_compile_options(corvantel_warnings INTERFACE -Wall -Wextra -Wpedantic -Werror)

# corvantel_module(NAME DIR [DEPS ...]): a static library of every .cpp under DIR.
# Sources are globbed so a new component needs only its header and source.
function(corvantel_module name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE corvantel_warnings)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()
