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

# tavrin_add_test(NAME name SOURCES ... [LIBS ...] [DISPLAY] [WEBENGINE] [ENV k=v ...] [TIMEOUT s])
#   Qt Test executable registered with CTest. Widgets run offscreen; DISPLAY runs the test on the
#   shared Xvfb of the test fixture; WEBENGINE adds what the web engine needs to start headless.
function(tavrin_add_test)
  cmake_parse_arguments(T "DISPLAY;WEBENGINE" "NAME;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt5::Test test_support ${T_LIBS})
  set(env "QT_QUICK_BACKEND=software" "TAVRIN_TEST_NAME=${T_NAME}"
          "QT_GSTREAMER_PLAYBIN_AUDIOSINK=fakesink" ${T_ENV})
  if(T_WEBENGINE)
    list(APPEND env "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --disable-background-networking")
  endif()
  if(T_DISPLAY OR T_WEBENGINE)
    add_test(NAME ${T_NAME}
      COMMAND ${CMAKE_SOURCE_DIR}/tests/support/on_display.sh ${CMAKE_BINARY_DIR}/xvfb.display
              $<TARGET_FILE:${T_NAME}>)
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED xvfb)
  else()
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
endfunction()
