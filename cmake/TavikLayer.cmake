# tavik_layer(NAME DEPS...): a static library of every .cpp file in the current folder.
function(tavik_layer name)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC tavik_options ${ARGN})
endfunction()
