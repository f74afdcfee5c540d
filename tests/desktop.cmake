# The driver inside real desktop shells (GNOME Shell, KWin), each started
# headless by its test program in a private session (desktop_session.h and
# the shells' harnesses, for any test that needs a real shell). A program
# exits 77 (skipped) where its shell is not installed.
if(VELMORA_CORE_ONLY)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Core Gui DBus Test)

add_library(velmora_desktop_shells STATIC desktop_session.cpp gnome_shell_session.cpp kwin_session.cpp
  sway_session.cpp)
velmora_headers(velmora_desktop_shells PUBLIC tests)
target_link_libraries(velmora_desktop_shells PUBLIC Qt6::Core Qt6::DBus velmora_test_support)
target_compile_definitions(velmora_desktop_shells PRIVATE VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# velmora_add_desktop_test(<name> [SOURCE <file>]): a program of its own
# main(), on the build's velmora-sim. One shell at a time: each takes most of
# a core while it starts.
function(velmora_add_desktop_test name)
  cmake_parse_arguments(T "" "SOURCE" "" ${ARGN})
  if(NOT T_SOURCE)
    set(T_SOURCE ${name}.cpp)
  endif()
  add_executable(${name} ${T_SOURCE})
  target_link_libraries(${name} PRIVATE velmora_desktop_shells velmora_test_support Qt6::Gui Qt6::Test
    GTest::gtest)
  target_compile_definitions(${name} PRIVATE VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMORA_APP_DIR="${VELMORA_APP_DIR}")
  velmora_headers(${name} PRIVATE tests)
  add_dependencies(${name} velmora-sim)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS desktop SKIP_RETURN_CODE 77 TIMEOUT 300
    RESOURCE_LOCK desktop_shell)
  velmora_test_label_needs(desktop ${name})
endfunction()

velmora_add_desktop_test(gnome_shell_driver_test)
# The same under a shell with XWayland, as a GNOME session runs.
velmora_add_desktop_test(gnome_shell_xwayland_driver_test SOURCE gnome_shell_driver_test.cpp)
target_compile_definitions(gnome_shell_xwayland_driver_test PRIVATE VELMORA_GNOME_XWAYLAND)
# X windows of the test's own under the shell's XWayland, for application slots.
target_link_libraries(gnome_shell_driver_test PRIVATE velmora_config)
target_link_libraries(gnome_shell_xwayland_driver_test PRIVATE velmora_config PkgConfig::VELMORA_X11)
velmora_add_desktop_test(kwin_driver_test)
# X windows of the test's own under KWin's XWayland, for application slots.
target_link_libraries(kwin_driver_test PRIVATE velmora_config PkgConfig::VELMORA_X11)
