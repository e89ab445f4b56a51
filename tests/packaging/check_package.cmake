# Builds the Debian package of a build folder and checks it against a plain install:
#   cmake -DBUILD_DIR=... -DINSTALLED=... -DWORK_DIR=... -DCPACK=cpack -DVERSION=1.2.3 -P check_package.cmake
# INSTALLED holds what install_tree.cmake made of the same build folder. The package must hold
# exactly the files of that install's manifest, declare the Qt and Qwt libraries among its
# dependencies, and its programs must run unpacked.
# Prints "skipped: ..." where dpkg-deb is missing (not a Debian system).

find_program(DPKG_DEB dpkg-deb)
if(NOT DPKG_DEB)
  message("skipped: dpkg-deb is not installed")
  return()
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} failed (${status}):\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# What the plain install put under its prefix, as paths relative to it.
file(STRINGS "${INSTALLED}/install_manifest.txt" manifest)
set(installed)
foreach(path IN LISTS manifest)
  string(REPLACE "${INSTALLED}/prefix/" "" path "${path}")
  list(APPEND installed "${path}")
endforeach()
list(SORT installed)
if(NOT installed MATCHES "bin/quillborne-cli")
  message(FATAL_ERROR "The install holds no quillborne-cli:\n${installed}")
endif()

run(${CPACK} -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}/deb")
file(GLOB deb "${WORK_DIR}/deb/quillborne_${VERSION}_*.deb")
list(LENGTH deb count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "Expected one quillborne_${VERSION}_<arch>.deb in ${WORK_DIR}/deb, found: ${deb}")
endif()

# The package's files (not its folders), with the /usr prefix taken off.
run(${DPKG_DEB} --contents "${deb}")
string(REPLACE "\n" ";" lines "${out}")
set(packaged)
foreach(line IN LISTS lines)
  if(line MATCHES "^[-l][^ ]* .* \\./usr/([^ ]+)")
    list(APPEND packaged "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT packaged)
if(NOT packaged STREQUAL installed)
  set(missing ${installed})
  list(REMOVE_ITEM missing ${packaged})
  set(extra ${packaged})
  list(REMOVE_ITEM extra ${installed})
  message(FATAL_ERROR "The package differs from the install.\nmissing: ${missing}\nextra: ${extra}")
endif()

run(${DPKG_DEB} --field "${deb}" Version Depends)
if(NOT out MATCHES "Version: ${VERSION}\n")
  message(FATAL_ERROR "Package version is not ${VERSION}:\n${out}")
endif()
foreach(library libqt5widgets5 libqwt-qt5)
  if(NOT out MATCHES "Depends:.*${library}")
    message(FATAL_ERROR "The package does not depend on ${library}:\n${out}")
  endif()
endforeach()

# Both programs answer from the unpacked package, the desktop one without any display.
set(unpacked "${WORK_DIR}/unpacked")
run(${DPKG_DEB} -x "${deb}" "${unpacked}")
foreach(program quillborne-cli quillborne)
  run(${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
    "${unpacked}/usr/bin/${program}" --version)
  if(NOT out STREQUAL "${program} ${VERSION}\n")
    message(FATAL_ERROR "${program} --version printed '${out}'")
  endif()
endforeach()
message("The package holds the installed files and its programs run unpacked.")
