# The desktops' focus sources against the real desktops: sway (a Wayland
# client of its foreign-toplevel list), KWin (the driver's KWin script) and
# GNOME Shell (the driver's extension). Each program starts its desktop once
# and exits 77 (skipped) where it is not installed.
if(VELMORA_CORE_ONLY)
  return()
endif()

add_executable(wlr_foreign_toplevel_source_test wlr_foreign_toplevel_source_test.cpp)
target_link_libraries(wlr_foreign_toplevel_source_test PRIVATE velmora_platform velmora_platform_linux_headers
  velmora_desktop_shells GTest::gtest)
velmora_headers(wlr_foreign_toplevel_source_test PRIVATE tests)
add_test(NAME wlr_foreign_toplevel_source_test COMMAND wlr_foreign_toplevel_source_test)
set_tests_properties(wlr_foreign_toplevel_source_test PROPERTIES LABELS wayland SKIP_RETURN_CODE 77
  TIMEOUT 120 RESOURCE_LOCK desktop_shell)
velmora_test_label_needs(wayland wlr_foreign_toplevel_source_test)

find_package(Qt6 REQUIRED COMPONENTS Core DBus Test)
# The driver (velmora-sim) on sway, following the focus through the same list.
add_executable(sway_driver_test sway_driver_test.cpp)
target_link_libraries(sway_driver_test PRIVATE velmora_desktop_shells velmora_test_support velmora_config
  Qt6::Test GTest::gtest)
target_compile_definitions(sway_driver_test PRIVATE VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  VELMORA_APP_DIR="${VELMORA_APP_DIR}")
velmora_headers(sway_driver_test PRIVATE tests)
add_dependencies(sway_driver_test velmora-sim)
add_test(NAME sway_driver_test COMMAND sway_driver_test)
set_tests_properties(sway_driver_test PROPERTIES LABELS wayland SKIP_RETURN_CODE 77 TIMEOUT 120
  RESOURCE_LOCK desktop_shell)
velmora_test_label_needs(wayland sway_driver_test)

# velmora_add_focus_desktop_test(<name> [SOURCE <file>] [LIBS ...]): a
# program of its own main() on a real desktop shell (desktop_session.h and
# its harnesses).
function(velmora_add_focus_desktop_test name)
  cmake_parse_arguments(T "" "SOURCE" "LIBS" ${ARGN})
  if(NOT T_SOURCE)
    set(T_SOURCE ${name}.cpp)
  endif()
  add_executable(${name} ${T_SOURCE})
  target_link_libraries(${name} PRIVATE velmora_platform_session velmora_platform_linux_headers
    velmora_desktop_shells Qt6::Test GTest::gtest ${T_LIBS})
  target_compile_definitions(${name} PRIVATE VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  velmora_headers(${name} PRIVATE tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS desktop SKIP_RETURN_CODE 77 TIMEOUT 300
    RESOURCE_LOCK desktop_shell)
  velmora_test_label_needs(desktop ${name})
endfunction()

velmora_add_focus_desktop_test(kwin_focus_source_test LIBS PkgConfig::VELMORA_X11)
velmora_add_focus_desktop_test(gnome_shell_focus_source_test)
# The same with X windows under the shell's XWayland, as in a GNOME session.
velmora_add_focus_desktop_test(gnome_shell_xwayland_focus_source_test SOURCE gnome_shell_focus_source_test.cpp
  LIBS PkgConfig::VELMORA_X11)
target_compile_definitions(gnome_shell_xwayland_focus_source_test PRIVATE VELMORA_GNOME_XWAYLAND)
