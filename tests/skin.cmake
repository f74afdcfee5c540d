velmora_add_test(skin_list_test LABEL unit SOURCES skin_list_test.cpp LIBS velmora_skin_layout velmora_test_support)
velmora_add_test(skin_layout_test LABEL unit SOURCES skin_layout_test.cpp LIBS velmora_skin_layout velmora_test_support)

if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(skin_images_test LABEL gui SOURCES skin_images_test.cpp qt_test_main.cpp
    LIBS velmora_skin velmora_test_support)
endif()
if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(shipped_skin_test LABEL gui SOURCES shipped_skin_test.cpp qt_test_main.cpp
    LIBS velmora_skin_design velmora_test_support)
endif()
if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(skin_image_cache_test LABEL gui SOURCES skin_image_cache_test.cpp qt_test_main.cpp
    LIBS velmora_skin velmora_test_support)
endif()
