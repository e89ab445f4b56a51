# Validates the installed desktop files with the freedesktop validators:
#   cmake -DCHECK=desktop -DROOT=PREFIX -DAPP_ID=ID -P check_desktop_file.cmake
#   cmake -DCHECK=appstream -DROOT=PREFIX -DAPP_ID=ID -DVERSION=1.2.3 -P check_desktop_file.cmake
# The AppStream check validates the whole tree (the metainfo, the desktop entry it launches, the
# icon) and wants the metainfo's newest release to be VERSION. Prints "skipped: ..." when the
# validator is not installed.

if(CHECK STREQUAL "appstream")
  set(metainfo "${ROOT}/share/metainfo/${APP_ID}.metainfo.xml")
  file(READ "${metainfo}" text)
  string(REGEX MATCH "<release version=\"([^\"]*)\"" release "${text}")
  if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "The newest release in ${metainfo} is '${CMAKE_MATCH_1}', the project version ${VERSION}")
  endif()
  set(validator appstreamcli)
  set(arguments validate-tree --no-net "${ROOT}")
elseif(CHECK STREQUAL "desktop")
  set(validator desktop-file-validate)
  set(arguments "${ROOT}/share/applications/${APP_ID}.desktop")
else()
  message(FATAL_ERROR "unknown CHECK '${CHECK}'")
endif()

find_program(tool ${validator})
if(NOT tool)
  message("skipped: ${validator} is not installed")
  return()
endif()
execute_process(COMMAND ${tool} ${arguments} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
# desktop-file-validate exits 0 on warnings too; they count as failures here.
if(NOT status EQUAL 0 OR out MATCHES "warning:|error:")
  message(FATAL_ERROR "${validator} found problems")
endif()
