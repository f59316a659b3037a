# The RCDATA lines of a resource script (NAME RCDATA "file"), the one table of
# the resources the executable carries: the Windows build compiles the script
# itself, the Linux build embeds the same entries.
#
#   glimmora_read_rcdata(SCRIPT NAMES_VAR FILES_VAR)
# sets NAMES_VAR to the resource names and FILES_VAR to their files, as full
# paths beside the script.
function(glimmora_read_rcdata script namesVar filesVar)
  get_filename_component(folder "${script}" DIRECTORY)
  file(STRINGS "${script}" lines REGEX "^[A-Za-z_][A-Za-z0-9_]*[ \t]+RCDATA[ \t]+\"[^\"]+\"")
  set(names)
  set(files)
  foreach(line ${lines})
    string(REGEX REPLACE "^([A-Za-z0-9_]+)[ \t]+RCDATA[ \t]+\"([^\"]+)\".*$" "\\1;\\2" entry "${line}")
    list(GET entry 0 name)
    list(GET entry 1 file)
    list(APPEND names ${name})
    list(APPEND files ${folder}/${file})
  endforeach()
  set(${namesVar} ${names} PARENT_SCOPE)
  set(${filesVar} ${files} PARENT_SCOPE)
endfunction()

# Embeds the RCDATA resources of resources/glimmora.rc as byte arrays in a
# generated source, for the platforms whose executables carry no resource
# section; sets OUTPUT_VAR to that source.
function(glimmora_embed_rcdata outputVar)
  set(script ${CMAKE_SOURCE_DIR}/resources/glimmora.rc)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  glimmora_read_rcdata(${script} rcdataNames rcdataFiles)
  set(output ${CMAKE_BINARY_DIR}/generated/embedded_resources.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DSCRIPT=${script} -DOUTPUT=${output}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedResources.cmake
    DEPENDS ${script} ${rcdataFiles} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedResources.cmake
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ResourceTable.cmake
    COMMENT "Embedding RCDATA resources"
    VERBATIM)
  set(${outputVar} ${output} PARENT_SCOPE)
endfunction()
