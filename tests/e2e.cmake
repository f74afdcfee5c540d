# velmora-sim: its console, its companion window and the program end to end.
find_package(Qt6 REQUIRED COMPONENTS Test)
velmora_add_test(sim_console_test LABEL unit SOURCES sim_console_test.cpp LIBS velmora_sim_console)
velmora_add_test(sim_companion_window_test LABEL gui SOURCES sim_companion_window_test.cpp qt_test_main.cpp
  LIBS velmora_sim_console Qt6::Test)
velmora_add_test(sim_report_relay_test LABEL gui SOURCES sim_report_relay_test.cpp qt_test_main.cpp
  LIBS velmora_sim_console Qt6::Test)
