# Adds every sub-folder of the current folder that has a CMakeLists.txt, in name order.
function(tavrin_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# tavrin_add_test(NAME name SOURCES ... [LIBS ...] [DISPLAY] [WM] [WEBENGINE] [ENV k=v ...] [TIMEOUT s])
#   Qt Test executable registered with CTest. Widgets run offscreen; DISPLAY runs the test on the
#   shared Xvfb of the test fixture; WM runs it on the shared Xvfb that has a reparenting window
#   manager (for tests that place windows, as on a desktop); WEBENGINE adds what the web engine
#   needs to start headless.
function(tavrin_add_test)
  cmake_parse_arguments(T "DISPLAY;WM;WEBENGINE" "NAME;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt5::Test test_support ${T_LIBS})
  # The tests' precompiled header is made with the whole program's definitions: a test of a
  # lower floor compiles without it.
  if("tavrin_app" IN_LIST T_LIBS)
    tavrin_precompile_test(${T_NAME})
  endif()
  # The program's code is what the web module takes from the executable that loads it.
  if(COMMAND tavrin_use_web_exports AND ("tavrin_app" IN_LIST T_LIBS OR "tavrin_web" IN_LIST T_LIBS))
    tavrin_use_web_exports(${T_NAME})
  endif()
  set(env "QT_QUICK_BACKEND=software" "TAVRIN_TEST_NAME=${T_NAME}"
          "QT_GSTREAMER_PLAYBIN_AUDIOSINK=fakesink" "TAVRIN_MPV_AO=null" ${T_ENV})
  if(T_WEBENGINE)
    list(APPEND env "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --disable-background-networking")
  endif()
  if(T_WM)
    add_test(NAME ${T_NAME}
      COMMAND ${CMAKE_SOURCE_DIR}/tests/support/on_display.sh ${CMAKE_BINARY_DIR}/xvfb-wm.display
              $<TARGET_FILE:${T_NAME}>)
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED xvfb_wm LABELS display)
  elseif(T_DISPLAY OR T_WEBENGINE)
    add_test(NAME ${T_NAME}
      COMMAND ${CMAKE_SOURCE_DIR}/tests/support/on_display.sh ${CMAKE_BINARY_DIR}/xvfb.display
              $<TARGET_FILE:${T_NAME}>)
    # The label lets a run pick these out (the sanitizer run checks their leaks apart).
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED xvfb LABELS display)
  else()
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
endfunction()

# moc keeps no watch on files that were not there at its last run: when the set of a target's
# files changes, make it run again.
function(tavrin_rerun_moc_on_new_files target)
  string(REPLACE ";" "\n" listing "${ARGN}")
  set(listfile ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(old_listing "")
  if(EXISTS ${listfile})
    file(READ ${listfile} old_listing)
  endif()
  if(NOT old_listing STREQUAL "${listing}")
    file(WRITE ${listfile} "${listing}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# tavrin_glob_library(NAME name [RECURSE] [PRECOMPILE] [EXCLUDE file ...] [LIBS lib ...] [PRIVATE_LIBS lib ...])
#   One library of the current folder, its sources picked up by name so that adding a file needs
#   no edit here. Without any .cpp yet it is an interface library that only gives the include path.
#   LIBS are what its headers need (its users get them too); PRIVATE_LIBS only its sources use.
#   PRECOMPILE: its files start from the precompiled Qt headers.
function(tavrin_glob_library)
  cmake_parse_arguments(L "RECURSE;SHARED;PRECOMPILE" "NAME" "EXCLUDE;LIBS;PRIVATE_LIBS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(L_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c ${dir}/*.h ${dir}/*.ui)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c ${dir}/*.h ${dir}/*.ui)
  endif()
  foreach(ex IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM srcs ${dir}/${ex})
  endforeach()
  # With RECURSE every sub-folder is on the include path too: headers are named after their class.
  set(incs ${dir})
  if(L_RECURSE)
    file(GLOB_RECURSE subdirs LIST_DIRECTORIES true ${dir}/*)
    foreach(d IN LISTS subdirs)
      if(IS_DIRECTORY ${d} AND NOT d MATCHES "/\\.")
        list(APPEND incs ${d})
      endif()
    endforeach()
  endif()
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.(cpp|c)$")
  if(cpps)
    if(L_SHARED)
      add_library(${L_NAME} SHARED ${srcs})
    else()
      add_library(${L_NAME} STATIC ${srcs})
    endif()
    target_include_directories(${L_NAME} PUBLIC ${incs})
    target_link_libraries(${L_NAME} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS})
    if(L_PRECOMPILE)
      tavrin_precompile_library(${L_NAME})
    endif()
    tavrin_rerun_moc_on_new_files(${L_NAME} ${srcs})
  else()
    add_library(${L_NAME} INTERFACE)
    target_include_directories(${L_NAME} INTERFACE ${incs})
    target_link_libraries(${L_NAME} INTERFACE ${L_LIBS} ${L_PRIVATE_LIBS})
  endif()
endfunction()

# Precompiled Qt headers, for the libraries with many files and for the tests of the program
# (GCC only: clang refuses a precompiled header made with other definitions, where GCC passes it
# by). GCC uses one only with the same definitions it was made with, so each large library makes
# its own and the tests share one made with a test's definitions.
option(TAVRIN_PCH "Precompile the Qt headers (GCC)" ON)
function(tavrin_precompile_library target)
  if(TAVRIN_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_precompile_headers(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/precompiled_qt.h>)
  endif()
endfunction()
# For a test that links the program's library.
function(tavrin_precompile_test target)
  if(NOT TAVRIN_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  if(NOT TARGET tavrin_pch_test)
    set(dir ${CMAKE_BINARY_DIR}/pch)
    # Written only when it differs, so a new configure does not make every test again.
    file(WRITE ${dir}/test.cpp.in "// the tests' precompiled header is made with this file\n")
    configure_file(${dir}/test.cpp.in ${dir}/test.cpp COPYONLY)
    add_library(tavrin_pch_test OBJECT ${dir}/test.cpp)
    target_link_libraries(tavrin_pch_test PRIVATE Qt5::Test test_support tavrin_app)
    set_target_properties(tavrin_pch_test PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_precompile_headers(tavrin_pch_test PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/precompiled_test.h>)
  endif()
  target_precompile_headers(${target} REUSE_FROM tavrin_pch_test)
endfunction()
