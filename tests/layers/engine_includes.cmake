# Fails when a file under engine/ includes a header of a higher layer (client/, tools/):
# what the engine needs of the client comes through hooks the client installs.
# Run as: cmake -DROOT=<source dir> -P engine_includes.cmake
file(GLOB_RECURSE sources ${ROOT}/engine/*.cpp ${ROOT}/engine/*.h ${ROOT}/engine/*.c ${ROOT}/engine/*.inc)
set(bad)
foreach(src ${sources})
  file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](client|tools)/")
  foreach(line ${lines})
    file(RELATIVE_PATH rel ${ROOT} ${src})
    list(APPEND bad "${rel}: ${line}")
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "engine files include headers of the client or the tools:\n  ${text}")
endif()
list(LENGTH sources n)
message(STATUS "${n} engine files include no client or tools header")
