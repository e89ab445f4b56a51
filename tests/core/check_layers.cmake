# Include directories keep each layer from seeing the layers above it. What they cannot stop is
# a path that climbs out of a folder ("../") or a core file reaching for a QtWidgets header by
# its module path: both are refused here.
file(GLOB_RECURSE sources ${SRC}/*.h ${SRC}/*.cpp)
set(faults "")
foreach(f IN LISTS sources)
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
      string(APPEND faults "${f}: ${line}\n")
    endif()
    if(f MATCHES "/src/core/" AND line MATCHES "QtWidgets|<Q(Widget|Dialog|MainWindow|Application)>")
      string(APPEND faults "${f}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes that cross the layers:\n${faults}")
endif()
