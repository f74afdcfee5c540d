# The macro editor, the recorder, system-wide key capture and the editable
# list box.
velmora_add_test(macro_editor_test LABEL unit
  SOURCES macro_editor_test.cpp LIBS velmora_macro_editor velmora_test_support)
velmora_add_test(macro_recorder_test LABEL unit
  SOURCES macro_recorder_test.cpp LIBS velmora_macro_editor velmora_test_support)

if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(x11_key_capture_test LABEL x11
    SOURCES x11_key_capture_test.cpp
    LIBS velmora_platform velmora_platform_linux_headers velmora_macro_editor velmora_test_support PkgConfig::VELMORA_X11)
endif()

if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(editable_list_box_test LABEL gui SOURCES editable_list_box_test.cpp qt_test_main.cpp
    LIBS velmora_editable_list_box Qt6::Test)
endif()
