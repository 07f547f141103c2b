# SPDX-License-Identifier: GPL-3.0-or-later
# Each target sees only its own headers and those of the targets it links: the headers of a
# folder are reachable as "folder/name.h" through an include root of that target alone (a folder
# of links in the build tree), never through the source root. So a header of a layer that a
# target does not link, say "engine/..." in text/, is not found and the build fails right there.

# tavik_expose(TARGET): the headers of the current folder (not its subfolders) for TARGET and
# whatever links it.
function(tavik_expose target)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header ${headers})
        get_filename_component(name ${header} NAME)
        file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

# tavik_layer(NAME DEPS... [EXCLUDE FILES...]): a static library of every .cpp file in the current
# folder but those excluded, with the folder's headers exposed.
function(tavik_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE")
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(excluded ${arg_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_link_libraries(${name} PUBLIC tavik_options ${arg_UNPARSED_ARGUMENTS})
    else()
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE tavik_options ${arg_UNPARSED_ARGUMENTS})
    endif()
    tavik_expose(${name})
endfunction()
