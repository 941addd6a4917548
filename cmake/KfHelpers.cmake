# kf_windows_path(OUT path): the path as the Windows programs of the build see
# it under Wine (drive Z: maps the host's root).
function(kf_windows_path out path)
  string(REPLACE "/" "\\\\" win "${path}")
  set(${out} "Z:${win}" PARENT_SCOPE)
endfunction()

# kf_batch_units(TARGET): TARGET's sources compile eight to a unit (a
# unity build), so windows.h, the standard library and the test framework
# are parsed once for eight sources instead of once for each: the build from
# nothing takes about half the compiler time, and a changed source still
# rebuilds only its batch. Names at file scope (an anonymous namespace
# included) must therefore be unique within the target's folder.
function(kf_batch_units target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# kf_page_aligned_image(TARGET): TARGET's sections start on page
# boundaries in the file, as they do in memory. Wine maps such an image's
# sections straight from the file; one whose sections sit at 512-byte
# offsets it reads whole into fresh memory at every load: for the 10 MB
# setup executable about 30 ms before its first line runs, for the archive
# library about 7 ms of its load. The image grows by less than a page a
# section; what is appended to it still begins where its last section ends.
function(kf_page_aligned_image target)
  target_link_options(${target} PRIVATE -Wl,--file-alignment=0x1000)
endfunction()

# kf_library(NAME DIR DEPS...): a static library of all sources of one folder.
function(kf_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  kf_batch_units(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# kf_test(NAME [SERVERS SCRIPT] [PARTS PART=FILTER...] DEPS...): one
# GoogleTest program of all sources of one test folder, run through wine-run
# by ctest. With SERVERS, the Python SCRIPT runs the program: it starts the
# loopback servers the tests talk to, runs wine-run with the program and
# stops them again. Each PART is a ctest entry NAME_PART of its own that
# runs the tests FILTER names (a gtest filter); the entry NAME runs the
# rest. So a parallel run spreads a long program over several cores.
function(kf_test name)
  cmake_parse_arguments(ARG "" "SERVERS" "DEPS;PARTS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  kf_batch_units(${name})
  # kf_overflow_ending (tests/CMakeLists.txt): a stack overflow fails the program.
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kf_overflow_ending GTest::gtest GTest::gtest_main GTest::gmock)
  # Test code needs no more than -O1; its units, heavy with the test
  # framework's macros, compile about a third faster than at -O2.
  target_compile_options(${name} PRIVATE -O1)
  kf_windows_path(fixtures "${CMAKE_CURRENT_BINARY_DIR}/fixtures")
  kf_windows_path(sources_dir "${CMAKE_SOURCE_DIR}/tests/fixtures")
  target_compile_definitions(${name} PRIVATE
    KF_BUILT_FIXTURES=L"${fixtures}" KF_SOURCE_FIXTURES=L"${sources_dir}")
  set(rest "")
  foreach(part ${ARG_PARTS})
    string(REGEX MATCH "^[^=]+" part_name "${part}")
    string(REGEX REPLACE "^[^=]+=" "" filter "${part}")
    kf_add_test_entry(${name}_${part_name} ${name} "${ARG_SERVERS}" --gtest_filter=${filter})
    string(APPEND rest ":${filter}")
  endforeach()
  if(rest)
    string(SUBSTRING "${rest}" 1 -1 rest)
    kf_add_test_entry(${name} ${name} "${ARG_SERVERS}" --gtest_filter=-${rest})
  else()
    kf_add_test_entry(${name} ${name} "${ARG_SERVERS}")
  endif()
endfunction()

# kf_add_test_entry(TEST PROGRAM SERVERS ARGS...): a ctest entry running the
# test PROGRAM with ARGS (see kf_test).
function(kf_add_test_entry test program servers)
  if(servers)
    add_test(NAME ${test} COMMAND ${Python3_EXECUTABLE} ${servers}
             ${CMAKE_SOURCE_DIR}/scripts/wine-run $<TARGET_FILE:${program}> ${ARGN})
  else()
    add_test(NAME ${test} COMMAND ${program} ${ARGN})
  endif()
  # A test that waits forever (a window nobody answers, a hung worker) fails
  # the run instead of stalling it.
  set_tests_properties(${test} PROPERTIES TIMEOUT 600)
  # Programs of a folder that sets KF_TEST_LOCK share machine state (the
  # registry, product entries, registered servers) and run one at a time.
  if(KF_TEST_LOCK)
    set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK ${KF_TEST_LOCK})
  endif()
  # Programs of a folder that sets KF_TEST_PREFIX run in the Wine prefix
  # build/wineprefix-<KF_TEST_PREFIX>, with its own Wine server and
  # registry, apart from the programs of the other folders.
  if(KF_TEST_PREFIX)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT WINEPREFIX=${CMAKE_SOURCE_DIR}/build/wineprefix-${KF_TEST_PREFIX})
  endif()
endfunction()

# kf_needs_front(TEST...): entries whose checks need their window in front
# on the Wine server's desktop (the activation and the keyboard focus, keys
# typed as a keyboard types them, the window under the pointer). Every
# program that shows a window takes the front, and one that closes it
# hands it back to the topmost window, so a check can find its window in
# front again while its focus moved meanwhile: these entries run one at a
# time in a prefix, and so a server, of their own.
function(kf_needs_front)
  foreach(test ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT WINEPREFIX=${CMAKE_SOURCE_DIR}/build/wineprefix-front)
    set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK kf_front_prefix)
  endforeach()
endfunction()

# kf_compiled_script(TARGET SOURCE OUTPUT [OPTIONS ...]): the compiled script
# OUTPUT, written by tools/mkscript.py from the readable SOURCE (relative to
# tests/fixtures) into the test program's built fixtures folder before the
# program is built. OPTIONS go to the writer (for example --no-bom).
function(kf_compiled_script target source output)
  cmake_parse_arguments(ARG "" "" "OPTIONS" ${ARGN})
  set(in ${CMAKE_SOURCE_DIR}/tests/fixtures/${source})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/fixtures/${output})
  add_custom_command(OUTPUT ${out}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/mkscript.py ${in} -o ${out}
            --depfile ${out}.d ${ARG_OPTIONS}
    DEPENDS ${in} ${CMAKE_SOURCE_DIR}/tools/mkscript.py ${CMAKE_SOURCE_DIR}/tools/scriptcheck.py
    DEPFILE ${out}.d
    COMMENT "Compiled script fixtures/${output}")
  target_sources(${target} PRIVATE ${out})
endfunction()

# kf_form_file(TARGET SOURCE OUTPUT [OPTIONS ...]): the binary form file
# OUTPUT, written by tools/mkform.py from the text form SOURCE (relative to
# tests/fixtures) into the test program's built fixtures folder before the
# program is built. OPTIONS go to the writer (for example --header 32).
function(kf_form_file target source output)
  cmake_parse_arguments(ARG "" "" "OPTIONS" ${ARGN})
  set(in ${CMAKE_SOURCE_DIR}/tests/fixtures/${source})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/fixtures/${output})
  add_custom_command(OUTPUT ${out}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/mkform.py ${in} -o ${out} ${ARG_OPTIONS}
    DEPENDS ${in} ${CMAKE_SOURCE_DIR}/tools/mkform.py ${CMAKE_SOURCE_DIR}/tools/mkscript.py
    COMMENT "Form file fixtures/${output}")
  target_sources(${target} PRIVATE ${out})
endfunction()

# kf_package(TARGET SOURCE OUTPUT [DEPENDS NAME...]): the setup package that
# tools/mkpackage assembles from the package source tests/fixtures/SOURCE (or
# the absolute SOURCE, such as the demo's), with this build's stub and
# archive library, into the test program's built fixtures folder OUTPUT
# before the program is built; again whenever a target NAME that builds into
# SOURCE changes.
function(kf_package target source output)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  if(IS_ABSOLUTE ${source})
    set(in ${source})
  else()
    set(in ${CMAKE_SOURCE_DIR}/tests/fixtures/${source})
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/fixtures/${output})
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${in}/*)
  add_custom_command(OUTPUT ${out}.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/mkpackage ${in} ${out}
            --stub $<TARGET_FILE:zovstub> --library $<TARGET_FILE:zov>
    COMMAND ${CMAKE_COMMAND} -E touch ${out}.stamp
    DEPENDS ${inputs} ${ARG_DEPENDS} zovstub zov ${CMAKE_SOURCE_DIR}/tools/mkpackage ${CMAKE_SOURCE_DIR}/tools/mkscript.py
            ${CMAKE_SOURCE_DIR}/tools/scriptcheck.py ${CMAKE_SOURCE_DIR}/tools/mkform.py
    COMMENT "Setup package fixtures/${output}")
  target_sources(${target} PRIVATE ${out}.stamp)
endfunction()

# kf_png_fixtures(TARGET): the PNG images of tools/mkpng.py (palette.png,
# grey.png, alpha.png, interlaced.png) in the test program's built fixtures
# folder.
function(kf_png_fixtures target)
  set(pngs palette.png grey.png alpha.png interlaced.png)
  list(TRANSFORM pngs PREPEND ${CMAKE_CURRENT_BINARY_DIR}/fixtures/)
  add_custom_command(OUTPUT ${pngs}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/mkpng.py ${CMAKE_CURRENT_BINARY_DIR}/fixtures
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/mkpng.py
    COMMENT "PNG fixtures")
  target_sources(${target} PRIVATE ${pngs})
endfunction()

# kf_delay_imports(NAME...): for each system library NAME, the imported
# library KfDelayed::NAME, a delay-import library made from the toolchain's
# import library libNAME.a. A program linked with it binds NAME's functions
# on their first call instead of at load time, so NAME is never looked for
# beside the program (see engine/platform/SystemLibrary.h).
function(kf_delay_imports)
  set(folder ${CMAKE_BINARY_DIR}/delayimp)
  file(MAKE_DIRECTORY ${folder})
  foreach(name ${ARGN})
    find_library(KF_IMPORT_LIB_${name} NAMES lib${name}.a REQUIRED NO_CACHE)
    execute_process(COMMAND ${CMAKE_NM} ${KF_IMPORT_LIB_${name}}
      OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    # Functions have a thunk (T) beside their import pointer (I); the
    # 32-bit names carry a leading underscore that the .def file drops.
    set(underscore "")
    set(kill_at "")
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(underscore "_")
      set(kill_at --kill-at)
    endif()
    string(REGEX MATCHALL " T ${underscore}[A-Za-z0-9_@]+" thunks "${symbols}")
    set(exports "")
    foreach(thunk ${thunks})
      string(REGEX REPLACE "^ T ${underscore}" "" symbol "${thunk}")
      string(FIND "${symbols}" " I __imp_${underscore}${symbol}\n" pointer)
      if(NOT pointer EQUAL -1)
        string(APPEND exports "${symbol}\n")
      endif()
    endforeach()
    file(WRITE ${folder}/${name}.def "LIBRARY ${name}.dll\nEXPORTS\n${exports}")
    execute_process(COMMAND ${CMAKE_DLLTOOL} ${kill_at} --input-def ${folder}/${name}.def
      --dllname ${name}.dll --output-delaylib ${folder}/lib${name}-delayed.a COMMAND_ERROR_IS_FATAL ANY)
    add_library(KfDelayed::${name} STATIC IMPORTED GLOBAL)
    set_target_properties(KfDelayed::${name} PROPERTIES IMPORTED_LOCATION ${folder}/lib${name}-delayed.a)
  endforeach()
endfunction()

# kf_msi_package(TARGET SOURCE OUTPUT): the Windows Installer package OUTPUT
# (in the test program's built fixtures folder), built by wixl from the WiX
# source SOURCE (relative to tests/fixtures, its files beside it) before
# TARGET is built.
find_program(KF_WIXL wixl)
function(kf_msi_package target source output)
  if(NOT KF_WIXL)
    message(FATAL_ERROR "wixl (msitools) is needed for the Windows Installer test packages: scripts/setup.sh installs it")
  endif()
  set(in ${CMAKE_SOURCE_DIR}/tests/fixtures/${source})
  get_filename_component(folder ${in} DIRECTORY)
  file(GLOB inputs CONFIGURE_DEPENDS ${folder}/*)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/fixtures/${output})
  get_filename_component(out_folder ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_folder}
    COMMAND ${KF_WIXL} -o ${out} ${in}
    WORKING_DIRECTORY ${folder}
    DEPENDS ${inputs} COMMENT "Windows Installer package ${output} (wixl)")
  string(MAKE_C_IDENTIFIER "${target}_${output}" fixture)
  add_custom_target(${fixture} DEPENDS ${out})
  add_dependencies(${target} ${fixture})
endfunction()

# kf_arabic_fonts(TARGET): KF_ARABIC_FONTS for TARGET, the folder of the
# Noto faces scripts/deps/noto-arabic.sh keeps in the dependency cache, as
# its Windows programs see it; KF_ARABIC_FONTS_DIR the folder for the caller.
function(kf_arabic_fonts target)
  file(GLOB fonts LIST_DIRECTORIES true ${KF_DEPS_CACHE}/fonts-noto-core-*/fonts)
  if(NOT fonts)
    message(FATAL_ERROR "No Noto faces in ${KF_DEPS_CACHE}: run scripts/setup.sh")
  endif()
  list(GET fonts -1 fonts)
  set(KF_ARABIC_FONTS_DIR ${fonts} PARENT_SCOPE)
  kf_windows_path(fonts "${fonts}")
  target_compile_definitions(${target} PRIVATE KF_ARABIC_FONTS=L"${fonts}")
endfunction()
