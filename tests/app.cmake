# The application shell.
velmora_add_test(orv_menu_test LABEL gui SOURCES orv_menu_test.cpp qt_test_main.cpp LIBS velmora_app_shell)
