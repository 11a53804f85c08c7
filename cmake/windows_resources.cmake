# The Windows programs' version resources, from the project's version.
#   qv_version_resource(TARGET DESCRIPTION OUT_VAR): configures <TARGET>_version.rc into the
#   current build folder and sets OUT_VAR to it, for the program's own .rc to include or as a
#   source of its own.
function(qv_version_resource target description out_var)
  set(QV_FILE_DESCRIPTION "${description}")
  get_target_property(qv_output_name ${target} OUTPUT_NAME)
  if(NOT qv_output_name)
    set(qv_output_name ${target})
  endif()
  set(QV_INTERNAL_NAME "${qv_output_name}")
  set(QV_ORIGINAL_FILENAME "${qv_output_name}.exe")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version_info.rc.in" "${rc}" @ONLY)
  set(${out_var} "${rc}" PARENT_SCOPE)
endfunction()
