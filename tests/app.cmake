# The application shell.
if(VELMORA_CORE_ONLY)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Test)
velmora_add_test(orv_menu_test LABEL gui SOURCES orv_menu_test.cpp qt_test_main.cpp LIBS velmora_app_shell)
velmora_add_test(local_socket_single_instance_test LABEL unit
  SOURCES local_socket_single_instance_test.cpp qt_test_main.cpp
  LIBS velmora_platform_session velmora_platform_linux_headers velmora_test_support Qt6::Test Qt6::Widgets)
velmora_add_test(logind_power_monitor_test LABEL unit SOURCES logind_power_monitor_test.cpp qt_test_main.cpp
  LIBS velmora_platform_session velmora_platform_linux_headers Qt6::Test Qt6::Widgets)
