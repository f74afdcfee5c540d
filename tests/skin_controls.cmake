velmora_add_test(dpi_controls_test LABEL unit SOURCES dpi_controls_test.cpp LIBS velmora_skin_controls)
velmora_add_test(led_preview_test LABEL unit SOURCES led_preview_test.cpp LIBS velmora_skin_controls)

if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(page_overlays_test LABEL gui SOURCES page_overlays_test.cpp qt_test_main.cpp
    LIBS velmora_skin_overlays velmora_test_support)
endif()

if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(warning_dlg_test LABEL gui SOURCES warning_dlg_test.cpp qt_test_main.cpp
    LIBS velmora_skin_menus velmora_test_support)
endif()

if(NOT VELMORA_CORE_ONLY)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  velmora_add_test(function_menu_test LABEL gui SOURCES function_menu_test.cpp qt_test_main.cpp
    LIBS velmora_skin_menus velmora_test_support Qt6::Test)
endif()
