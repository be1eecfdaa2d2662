# Collects every character outside ASCII that the given source folders hold (their texts are
# written in UTF-8) into one C++ raw string literal, so the sample game's fonts carry a glyph
# for each text the client, the test server and the sample game itself can show.
#   cmake -DOUT=FILE -DROOTS="DIR;DIR" -P SourceCharacters.cmake
# The file is rewritten only when the set changes, so an edit elsewhere recompiles nothing.
set(files)
foreach(root IN LISTS ROOTS)
  file(GLOB_RECURSE found "${root}/*.cpp" "${root}/*.h")
  list(APPEND files ${found})
endforeach()
list(SORT files)
set(all)
foreach(f IN LISTS files)
  file(READ "${f}" content)
  string(REGEX MATCHALL "[^\t\n\r -~]+" runs "${content}")
  list(APPEND all ${runs})
endforeach()
list(REMOVE_DUPLICATES all)
list(JOIN all "" joined)
set(text "// Made by cmake/SourceCharacters.cmake: the characters outside ASCII of the sources.\nR\"qvchars(${joined})qvchars\"\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
