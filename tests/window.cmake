# The main window: its pages' painting, pointer rules and status blinker, the
# window itself (start-up, tray, close) and its real shape under Xvfb.
if(NOT VELMORA_CORE_ONLY)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  velmora_add_test(pointer_interaction_test LABEL unit SOURCES pointer_interaction_test.cpp
    LIBS velmora_skin_window velmora_test_support)
endif()
if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(page_painter_test LABEL gui SOURCES page_painter_test.cpp qt_test_main.cpp
    LIBS velmora_skin_window velmora_test_support)
endif()
if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(status_blinker_test LABEL unit SOURCES status_blinker_test.cpp LIBS velmora_skin_window)
endif()
if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(velmora_dlg_test LABEL gui SOURCES velmora_dlg_test.cpp qt_test_main.cpp
    LIBS velmora_window velmora_sim velmora_test_support Qt6::Test)
endif()
