# The macro editor, the recorder, system-wide key capture and the editable
# list box.
velmora_add_test(macro_editor_test LABEL unit
  SOURCES macro_editor_test.cpp LIBS velmora_macro_editor velmora_test_support)
velmora_add_test(macro_recorder_test LABEL unit
  SOURCES macro_recorder_test.cpp LIBS velmora_macro_editor velmora_test_support)
