# Validates a desktop file with its freedesktop validator:
#   cmake -DCHECK=desktop -DFILE=X.desktop -P check_desktop_file.cmake
#   cmake -DCHECK=appstream -DFILE=X.metainfo.xml -DVERSION=1.2.3 -P check_desktop_file.cmake
# The metainfo's newest release must also be VERSION. Prints "skipped: ..." when the validator
# is not installed.

if(CHECK STREQUAL "appstream")
  file(READ "${FILE}" metainfo)
  string(REGEX MATCH "<release version=\"([^\"]*)\"" release "${metainfo}")
  if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "The newest release in ${FILE} is '${CMAKE_MATCH_1}', the project version ${VERSION}")
  endif()
  set(validator appstreamcli)
  set(arguments validate --no-net)
elseif(CHECK STREQUAL "desktop")
  set(validator desktop-file-validate)
  set(arguments)
else()
  message(FATAL_ERROR "unknown CHECK '${CHECK}'")
endif()

find_program(tool ${validator})
if(NOT tool)
  message("skipped: ${validator} is not installed")
  return()
endif()
execute_process(COMMAND ${tool} ${arguments} ${FILE} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${validator} refuses ${FILE}")
endif()
# desktop-file-validate exits 0 on warnings too; they count as failures here.
if(out MATCHES "warning:|error:")
  message(FATAL_ERROR "${validator} found problems in ${FILE}")
endif()
