# ormhold_library(<subsystem> [SOURCES ...] DEPENDS ...)
# Makes the library target ormhold_<subsystem> from src/<subsystem>; without
# SOURCES every .cpp file of the folder is taken. Headers are included as
# "<subsystem>/<file>.h" from src/.
function(ormhold_library sub)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(ormhold_${sub} STATIC ${ARG_SOURCES})
  target_include_directories(ormhold_${sub} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(ormhold_${sub} PUBLIC ${ARG_DEPENDS})
endfunction()

# ormhold_test(<name> SOURCES ... DEPENDS ... [GUI])
# One GoogleTest executable; its cases are registered with ctest one by one,
# each run in its own process. GUI tests get the label "gui" and each runs on
# a virtual X display of its own (tests/support/own_display.sh), so that
# typing, screen reading and selections of one never reach another.
function(ormhold_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPENDS" ${ARGN})
  # The environment every test program shares is compiled once, as objects
  # (a static library would drop them: nothing calls into them).
  if(NOT TARGET ormhold_test_environment)
    add_library(ormhold_test_environment OBJECT ${CMAKE_SOURCE_DIR}/tests/support/test_environment.cpp)
    target_link_libraries(ormhold_test_environment PRIVATE GTest::gtest)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ormhold_test_environment ${ARG_DEPENDS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    ORMHOLD_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORMHOLD_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(labels unit)
  set(alone "")
  if(ARG_GUI)
    set(labels gui)
    # Runs the program, for discovery and for each case, through the launcher.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/support/own_display.sh)
    # The sound tests record what a real sound server plays in real time: a
    # busy neighbour makes it drop audio, so they run with nothing beside them.
    if(name MATCHES "^audio_")
      set(alone RUN_SERIAL TRUE)
    endif()
  endif()
  # No test reaches a game server beyond loopback: the client's start-up
  # connection goes to a loopback port where nothing listens, unless a test
  # names its own server. (One variable per property: the discovery drops lists.)
  gtest_discover_tests(${name} PROPERTIES LABELS "${labels}" TIMEOUT 300 ${alone}
    ENVIRONMENT "ORMHOLD_GAME_HOST=127.0.0.1" ENVIRONMENT_MODIFICATION "ORMHOLD_GAME_PORT=set:9"
    DISCOVERY_TIMEOUT 60)
endfunction()

# ormhold_tests_in_folder(<subsystem> DEPENDS ...)
# Every <name>_test.cpp of the current folder becomes the test program
# <subsystem>_<name>_test; files named *_gui_test.cpp are GUI tests.
function(ormhold_tests_in_folder sub)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB test_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(file ${test_files})
    get_filename_component(stem ${file} NAME_WE)
    if(stem MATCHES "_gui_test$")
      ormhold_test(${sub}_${stem} SOURCES ${file} DEPENDS ${ARG_DEPENDS} GUI)
    else()
      ormhold_test(${sub}_${stem} SOURCES ${file} DEPENDS ${ARG_DEPENDS})
    endif()
  endforeach()
endfunction()

# ormhold_test_uses_devserver(<test target>)
# The test starts the real development server with the build's key set.
function(ormhold_test_uses_devserver test)
  target_compile_definitions(${test} PRIVATE
    DEVSERVER_BINARY="$<TARGET_FILE:ormhold-devserver>" DEVSERVER_KEYS_DIR="${ORMHOLD_KEY_SET_DIR}")
  add_dependencies(${test} ormhold-devserver)
endfunction()
