# The macro editor, the recorder, system-wide key capture and the editable
# list box.
velmora_add_test(macro_editor_test LABEL unit
  SOURCES macro_editor_test.cpp LIBS velmora_macro_editor velmora_test_support)
velmora_add_test(macro_recorder_test LABEL unit
  SOURCES macro_recorder_test.cpp LIBS velmora_macro_editor velmora_test_support)

if(NOT VELMORA_CORE_ONLY)
  # Each on an Xvfb server of its own (tools/with-xvfb), like platform.cmake's.
  if(DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    set(velmora_saved_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/with-xvfb)
  velmora_add_test(x11_key_capture_test LABEL x11
    SOURCES x11_key_capture_test.cpp
    LIBS velmora_platform velmora_macro_editor velmora_test_support PkgConfig::VELMORA_X11)
  if(DEFINED velmora_saved_emulator)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${velmora_saved_emulator}")
    unset(velmora_saved_emulator)
  else()
    unset(CMAKE_CROSSCOMPILING_EMULATOR)
  endif()
endif()

if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(editable_list_box_test LABEL gui SOURCES editable_list_box_test.cpp qt_test_main.cpp
    LIBS velmora_editable_list_box Qt6::Test)
endif()
