# Installs a build folder under a fresh prefix and keeps its install manifest beside it:
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -P install_tree.cmake
# gives WORK_DIR/root and WORK_DIR/install_manifest.txt.

file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${WORK_DIR}/prefix"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()
file(COPY "${BUILD_DIR}/install_manifest.txt" DESTINATION "${WORK_DIR}")
