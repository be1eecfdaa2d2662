# Shared build rules: compiler flags, the external dependencies and the library group.

# Rebuilds of the same sources (CI, several build trees, sanitizer and fuzz builds) come from
# ccache when it is installed.
find_program(QV_CCACHE ccache)
if(QV_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${QV_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QV_CCACHE})
endif()

find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbis vorbisfile vorbisenc)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
# Whole archive entries inflate in one call; zlib stays for streams and for writing.
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
if(QV_WITH_SDL2)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
endif()
# Secrets kept in shared files (the auto-login file's passwords) are sealed with AES-GCM.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
# The companion programs' window backend. The client never links it; without it the companions'
# Part code and its headless tests are still built.
if(QV_WITH_QT)
  find_package(Qt6 QUIET COMPONENTS Widgets Network)
  find_package(X11 QUIET)
endif()

add_compile_options(-Wall -Wextra -fno-strict-aliasing)
# Skylake-family cores (most cloud machines) under their jump-erratum microcode keep no decoded
# jump that crosses or ends on a 32-byte boundary, and fall back to the slow legacy decoders for
# it: the script VM's dispatch ran 1.4 times slower there. Padding such jumps costs a little code
# size and nothing on other cores.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  include(CheckCXXCompilerFlag)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(qv_jump_padding -Wa,-mbranches-within-32B-boundaries)
  else()
    set(qv_jump_padding -mbranches-within-32B-boundaries)
  endif()
  check_cxx_compiler_flag("${qv_jump_padding}" QV_HAVE_JUMP_PADDING)
  if(QV_HAVE_JUMP_PADDING)
    add_compile_options(${qv_jump_padding})
  endif()
endif()
# mold links the test and tool programs several times faster than the default linker. It links
# in the calling process (--no-fork), so the build's CPU time counts all of its work.
find_program(QV_MOLD mold)
if(QV_MOLD AND NOT QV_LINKER_DEFAULT)
  add_link_options(-fuse-ld=mold -Wl,--no-fork)
endif()
# QV_SANITIZE: ASan+UBSan everywhere. QV_FUZZ (clang): every object also carries libFuzzer's
# coverage (fuzzer-no-link) and the fuzz targets are built, each linked with -fsanitize=fuzzer;
# the unit tests of the same tree run without the fuzzer's main. Both together make CI's one
# sanitizer tree: the sources are compiled once for the unit tests and the fuzz targets.
if(QV_SANITIZE OR QV_FUZZ)
  set(qv_sanitizers address,undefined)
  if(QV_FUZZ)
    set(qv_sanitizers fuzzer-no-link,address,undefined)
  endif()
  add_compile_options(-fsanitize=${qv_sanitizers} -fno-omit-frame-pointer)
  # Alone, the sanitizer tree stops at the first report. Beside the fuzzers the reports stay
  # recoverable, so a fuzz run goes on past one; CI's unit tests still stop at the first through
  # UBSAN_OPTIONS=halt_on_error=1.
  if(QV_SANITIZE AND NOT QV_FUZZ)
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
  add_link_options(-fsanitize=address,undefined)
  # The sanitizers' records of every global are dynamic relocations in a position-independent
  # program, applied at each start: a third of a test program's start-up, and the tests start
  # hundreds of programs. This tree's programs are never shipped, so they are linked
  # position-dependent.
  add_link_options(-no-pie)
endif()
# Only the libraries are linked into the fuzz targets, so only their objects need libFuzzer's
# coverage: the test programs and the tools are compiled without it (it made their compiles
# about a tenth slower). The sanitizers stay on everywhere.
set(QV_NO_FUZZ_COVERAGE)
if(QV_FUZZ)
  set(QV_NO_FUZZ_COVERAGE -fno-sanitize=fuzzer-no-link)
endif()
# In the sanitizer tree the tools' programs and the tool code that is slow to compile but does
# little when it runs (QV_TOOL_UNOPTIMISED) are compiled without optimisation: under ASan -O1 took
# about twice the CPU of -O0 for them. The code the tests spend their time in (the sample game's
# pictures, the probe, the project's libraries) keeps the tree's flags: at -O0 the probe's
# scenarios took a quarter more CPU and each sample game written a fifth more.
set(QV_TOOL_UNOPTIMISED)
if(QV_SANITIZE OR QV_FUZZ)
  set(QV_TOOL_UNOPTIMISED -O0)
endif()

# Every library and program sees the project root as its include root
# (#include "engine/resource/pak.h") and the external libraries.
add_library(qv_deps INTERFACE)
target_include_directories(qv_deps INTERFACE ${PROJECT_SOURCE_DIR})
set(qv_shared_deps ZLIB::ZLIB JPEG::JPEG PNG::PNG PkgConfig::OGG PkgConfig::VORBIS PkgConfig::MINIZIP
  PkgConfig::TINYXML PkgConfig::LIBDEFLATE OpenSSL::Crypto)
# A program whose QV_STATIC_DEPS property is on links the archives of these libraries instead
# (in an order where each comes before what it uses), when all of them are installed: the
# client's start then binds no symbols across them and maps no more files. On a virtual machine
# the dynamic loader's symbol lookups and page faults were a quarter of the client's boot.
set(qv_static_deps)
option(QV_STATIC_CLIENT "Link the client with its libraries' archives, where installed" ON)
if(QV_STATIC_CLIENT AND NOT (QV_SANITIZE OR QV_FUZZ))
  foreach(lib minizip png vorbisfile vorbisenc vorbis ogg jpeg tinyxml deflate crypto z)
    find_library(QV_STATIC_${lib} NAMES lib${lib}.a NO_CACHE)
    if(NOT QV_STATIC_${lib})
      set(qv_static_deps)
      break()
    endif()
    list(APPEND qv_static_deps ${QV_STATIC_${lib}})
  endforeach()
endif()
if(qv_static_deps)
  set(qv_static_on "$<BOOL:$<TARGET_PROPERTY:QV_STATIC_DEPS>>")
  target_link_libraries(qv_deps INTERFACE "$<${qv_static_on}:${qv_static_deps}>"
    "$<$<NOT:${qv_static_on}>:${qv_shared_deps}>")
  # Their headers still come from the imported targets.
  foreach(dep ${qv_shared_deps})
    target_include_directories(qv_deps SYSTEM INTERFACE $<TARGET_PROPERTY:${dep},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
else()
  target_link_libraries(qv_deps INTERFACE ${qv_shared_deps})
endif()
target_link_libraries(qv_deps INTERFACE Threads::Threads ${CMAKE_DL_LIBS})
if(QV_WITH_SDL2)
  # Headers only: the backend opens the library at run time (engine/platform/os/sdl2/sdl_api.h).
  target_include_directories(qv_deps INTERFACE ${SDL2_INCLUDE_DIRS})
  target_compile_options(qv_deps INTERFACE ${SDL2_CFLAGS_OTHER})
  target_compile_definitions(qv_deps INTERFACE QV_WITH_SDL2=1)
endif()

set_property(GLOBAL PROPERTY QV_LIBRARIES "")

# The libraries and the test programs compile their files in unity batches, one translation unit
# per batch: each file alone spent most of its time parsing and instantiating the same standard
# and project headers again. Names at file scope (anonymous namespaces included), #define and
# `using namespace` lines therefore reach the files after them in the batch: file-local helpers
# get names of their own (tools/unity_clashes.py lists the names two files of a folder share).
# CI's second tree batches the files in the opposite order, so a file that uses a name it never
# declares, which another file of its batch happens to declare first, fails in one of the trees.
option(QV_UNITY_BUILD "Compile the libraries and the test programs in unity batches" ON)
option(QV_UNITY_BATCHES_REVERSED "Batch each library's and test program's files in reverse order" OFF)
# A cold gcc compile of the libraries on 4 cores took 541 CPU s file by file, 456 in batches of
# 8, 345 in batches of 16 and 396 in batches of 32 (the largest batches also leave cores idle
# at the end).
set(QV_UNITY_BATCH_SIZE 16 CACHE STRING "Files per unity batch of a library")

# qv_keep_seams_apart(sources...): link seams and files with weak symbols stay out of the unity
# batches (the reason is at qv_library's call).
function(qv_keep_seams_apart)
  foreach(src ${ARGN})
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(READ ${path} text)
    if(text MATCHES "// Link seam:|__attribute__\\(\\(weak\\)\\)|QV_WEAK|CFG_WEAK")
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# qv_library(name folder [NO_UNITY]): a static library of the folder's .cpp files, compiled in
# unity batches unless NO_UNITY. Sub-folders that are libraries of their own (listed in the
# top-level file) are not included; the OS seam's backends live in sub-folders of
# engine/platform/os and belong to it.
function(qv_library name folder)
  cmake_parse_arguments(L "NO_UNITY" "" "" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/${folder})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(name STREQUAL "qv_os")
    file(GLOB headless CONFIGURE_DEPENDS ${dir}/headless/*.cpp ${dir}/posix/*.cpp)
    list(APPEND srcs ${headless})
    if(QV_WITH_SDL2)
      file(GLOB sdl CONFIGURE_DEPENDS ${dir}/sdl2/*.cpp)
      list(APPEND srcs ${sdl})
      # sdl_api.h turns every SDL name into a macro for the pointer the backend loads at run
      # time, and sdl_api.cpp defines those pointers under the real names: the macros must not
      # reach another file, nor sdl_api.cpp.
      set_source_files_properties(${sdl} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endif()
  # A program's main() (online_main.cpp, quickstart_main.cpp) is not library code.
  list(FILTER srcs EXCLUDE REGEX "_main\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  if(QV_UNITY_BATCHES_REVERSED)
    list(REVERSE srcs)
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC qv_deps)
  # Link seams (a file a test program replaces with its own definitions, marked "// Link seam:")
  # and files that declare or define weak symbols (callers of a function that may
  # be left out of a link) stay objects of their own. Batched, a weak declaration would make the
  # definition of a file batched with it weak too, and a weak definition would come into every link
  # with the code around it, so a real definition in an archive member that nothing else pulls
  # in would no longer replace it. A seam batched with other code would be linked beside the
  # test's replacement.
  qv_keep_seams_apart(${srcs})
  if(NOT L_NO_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${QV_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH_SIZE})
  endif()
  set_property(GLOBAL APPEND PROPERTY QV_LIBRARIES ${name})
  if(folder MATCHES "^engine(/|$)")
    set_property(GLOBAL APPEND PROPERTY QV_ENGINE_LIBRARIES ${name})
  endif()
endfunction()

# qv_all: every library as one group the linker rescans, so the libraries may call
# each other in any direction.
function(qv_finish_libraries)
  get_property(libs GLOBAL PROPERTY QV_LIBRARIES)
  add_library(qv_all INTERFACE)
  if(libs)
    target_link_libraries(qv_all INTERFACE "$<LINK_GROUP:RESCAN,${libs}>")
  endif()
  target_link_libraries(qv_all INTERFACE qv_deps)
endfunction()

# Adds every direct sub-folder of `folder` that has a CMakeLists.txt.
function(qv_add_subdirectories folder)
  file(GLOB children LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/${folder}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# qv_tool(NAME name [LIB_SOURCES ...] [MAIN main.cpp]): a tool under tools/. Its library code
# (LIB_SOURCES) becomes qv_tool_<name>, which tests and benchmarks link so they can make
# their fixtures with the same code; MAIN makes the program `name`.
function(qv_tool)
  cmake_parse_arguments(T "" "NAME;MAIN" "LIB_SOURCES;LIBS" ${ARGN})
  set(link qv_all ${T_LIBS})
  if(T_LIB_SOURCES)
    set(srcs ${T_LIB_SOURCES})
    if(QV_UNITY_BATCHES_REVERSED)
      list(REVERSE srcs)
    endif()
    add_library(qv_tool_${T_NAME} STATIC ${srcs})
    target_compile_options(qv_tool_${T_NAME} PRIVATE ${QV_NO_FUZZ_COVERAGE})
    target_link_libraries(qv_tool_${T_NAME} PUBLIC qv_all ${T_LIBS})
    # Batched like the project's libraries (the test peer's forty files each took 4-6 s under the
    # sanitizers, mostly the same headers again).
    qv_keep_seams_apart(${srcs})
    set_target_properties(qv_tool_${T_NAME} PROPERTIES UNITY_BUILD ${QV_UNITY_BUILD}
      UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH_SIZE})
    set_property(GLOBAL APPEND PROPERTY QV_TOOL_LIBRARIES qv_tool_${T_NAME})
    set(link qv_tool_${T_NAME})
  endif()
  if(T_MAIN)
    add_executable(${T_NAME} ${T_MAIN})
    target_compile_options(${T_NAME} PRIVATE ${QV_NO_FUZZ_COVERAGE} ${QV_TOOL_UNOPTIMISED})
    target_link_libraries(${T_NAME} PRIVATE ${link})
    set_property(GLOBAL APPEND PROPERTY QV_TOOL_PROGRAMS ${T_NAME})
  endif()
endfunction()
