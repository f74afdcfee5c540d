# velmora-sim: its console, its companion window and the program end to end.
if(VELMORA_CORE_ONLY)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Test DBus Widgets)
velmora_add_test(sim_console_test LABEL unit SOURCES sim_console_test.cpp LIBS velmora_sim_console)
velmora_add_test(sim_companion_window_test LABEL gui SOURCES sim_companion_window_test.cpp qt_test_main.cpp
  LIBS velmora_sim_console Qt6::Test)
velmora_add_test(sim_report_relay_test LABEL gui SOURCES sim_report_relay_test.cpp qt_test_main.cpp
  LIBS velmora_sim_console Qt6::Test)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELMORA_E2E_X11 REQUIRED IMPORTED_TARGET x11 xtst)
velmora_add_test(e2e_sim_test LABEL e2e SOURCES e2e_sim_test.cpp qt_test_main.cpp
  LIBS velmora_test_support velmora_skin_layout velmora_macros Qt6::Widgets Qt6::DBus Qt6::Test PkgConfig::VELMORA_E2E_X11)
target_compile_definitions(e2e_sim_test PRIVATE VELMORA_APP_DIR="${VELMORA_APP_DIR}")
add_dependencies(e2e_sim_test velmora-sim)
# On-screen feedback through a real notification server (dunst), and the
# driver's own notice where there is none.
velmora_add_test(notification_feedback_e2e_test LABEL e2e SOURCES notification_feedback_e2e_test.cpp
  driver_bus_test_spy.h qt_test_main.cpp
  LIBS velmora_test_support velmora_config Qt6::DBus Qt6::Test PkgConfig::VELMORA_E2E_X11)
set_target_properties(notification_feedback_e2e_test PROPERTIES AUTOMOC ON)
target_compile_definitions(notification_feedback_e2e_test PRIVATE VELMORA_APP_DIR="${VELMORA_APP_DIR}")
add_dependencies(notification_feedback_e2e_test velmora velmora-sim)
# On-screen feedback through KDE Plasma's own on-screen display: KWin's
# virtual backend and plasmashell, headless, on a private bus.
velmora_add_test(plasma_feedback_e2e_test LABEL e2e SOURCES plasma_feedback_e2e_test.cpp qt_test_main.cpp
  LIBS velmora_test_support velmora_config Qt6::DBus Qt6::Test)
set_target_properties(plasma_feedback_e2e_test PROPERTIES AUTOMOC ON)
target_compile_definitions(plasma_feedback_e2e_test PRIVATE VELMORA_APP_DIR="${VELMORA_APP_DIR}")
add_dependencies(plasma_feedback_e2e_test velmora-sim)
# Application slots on X11: velmora-sim with openbox and two windows.
velmora_add_test(app_slots_e2e_test LABEL e2e SOURCES app_slots_e2e_test.cpp qt_test_main.cpp
  LIBS velmora_test_support velmora_config velmora_macros Qt6::Test PkgConfig::VELMORA_E2E_X11)
target_compile_definitions(app_slots_e2e_test PRIVATE VELMORA_APP_DIR="${VELMORA_APP_DIR}")
add_dependencies(app_slots_e2e_test velmora-sim)
