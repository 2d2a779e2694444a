# The built-in resource pack: every file under assets/resource/, zipped with
# paths relative to it ("avatar/1.png", "stories/1001/text_1.txt"), as the
# packaged asset BuildinResource.zip. Rebuilt when a file is added, removed or
# changed.
find_program(ZIP_EXECUTABLE zip REQUIRED)
set(BUILDIN_RESOURCE_SOURCE_DIR ${KTPLOX_ASSETS_DIR}/resource)
set(BUILDIN_RESOURCE_ARCHIVE ${KTPLOX_GENERATED_ASSETS_DIR}/BuildinResource.zip)
file(GLOB_RECURSE buildin_resource_files CONFIGURE_DEPENDS
     RELATIVE ${BUILDIN_RESOURCE_SOURCE_DIR} ${BUILDIN_RESOURCE_SOURCE_DIR}/*)
list(SORT buildin_resource_files)
list(TRANSFORM buildin_resource_files PREPEND ${BUILDIN_RESOURCE_SOURCE_DIR}/ OUTPUT_VARIABLE buildin_resource_paths)
add_custom_command(
  OUTPUT ${BUILDIN_RESOURCE_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KTPLOX_GENERATED_ASSETS_DIR}
  # Written beside the target and renamed, so an interrupted build leaves no half archive.
  COMMAND ${CMAKE_COMMAND} -E rm -f ${BUILDIN_RESOURCE_ARCHIVE}.part
  # zip rather than cmake's tar: libarchive's zip entries carry data
  # descriptors that libzip's consistency check refuses.
  COMMAND ${ZIP_EXECUTABLE} -q -X ${BUILDIN_RESOURCE_ARCHIVE}.part ${buildin_resource_files}
  COMMAND ${CMAKE_COMMAND} -E rename ${BUILDIN_RESOURCE_ARCHIVE}.part ${BUILDIN_RESOURCE_ARCHIVE}
  WORKING_DIRECTORY ${BUILDIN_RESOURCE_SOURCE_DIR}
  DEPENDS ${buildin_resource_paths}
  COMMENT "Packing the built-in resource pack"
  VERBATIM)
add_custom_target(ktplox_buildin_resource ALL DEPENDS ${BUILDIN_RESOURCE_ARCHIVE})
