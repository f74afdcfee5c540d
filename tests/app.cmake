# The application shell.
if(VELMORA_CORE_ONLY)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Test)
velmora_add_test(orv_menu_test LABEL gui SOURCES orv_menu_test.cpp qt_test_main.cpp LIBS velmora_app_shell)
velmora_add_test(single_instance_test LABEL unit SOURCES single_instance_test.cpp qt_test_main.cpp
  LIBS velmora_app_shell velmora_test_support Qt6::Test)
velmora_add_test(power_monitor_test LABEL unit SOURCES power_monitor_test.cpp qt_test_main.cpp
  LIBS velmora_app_shell Qt6::Test)
