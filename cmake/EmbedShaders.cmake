# vexmara_embed_shaders(<target> <folder>): compiles every GLSL file of <folder> into the target as
# string constants (ShaderSources::text("<file name>")), regenerated whenever a file changes.
function(vexmara_embed_shaders target folder)
  file(GLOB shaders CONFIGURE_DEPENDS ${folder}/*.glsl ${folder}/*.comp)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/EmbeddedShaders.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} "-DSHADERS=${shaders}" -P ${PROJECT_SOURCE_DIR}/cmake/EmbedShadersScript.cmake
    DEPENDS ${shaders} ${PROJECT_SOURCE_DIR}/cmake/EmbedShadersScript.cmake
    COMMENT "Embedding the shader sources"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
