# Where the files are (build folder or the user's XDG folders) and the
# command line.
if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(app_paths_test LABEL unit SOURCES app_paths_test.cpp LIBS velmora_window velmora_test_support)
endif()

# The installation: a DESTDIR install checked and validated, and the
# installed programs run as a user's under Xvfb (tests/install/).
if(NOT VELMORA_CORE_ONLY)
  add_test(NAME install_tree
    COMMAND ${PROJECT_SOURCE_DIR}/tools/with-xvfb ${CMAKE_CURRENT_SOURCE_DIR}/install/check_install.sh
      --destdir ${PROJECT_BINARY_DIR})
  set_tests_properties(install_tree PROPERTIES LABELS install TIMEOUT 300)
endif()
