# Tests of the platform bindings. The X11 ones run each on an Xvfb server of
# their own (tools/with-xvfb), so that they work without a display and never type
# into the developer's desktop: the wrapper is the target's test executor,
# which gtest_discover_tests reads when the target is made. -noreset: an X
# server resets when its last client leaves, and refuses connections while it
# does, so a test that closes its only connection and opens another would
# fail now and then.
velmora_add_test(posix_shell_launcher_test LABEL unit
  SOURCES posix_shell_launcher_test.cpp LIBS velmora_platform velmora_test_support)

if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(x11_key_map_test LABEL unit
    SOURCES x11_key_map_test.cpp LIBS velmora_platform PkgConfig::VELMORA_X11)

  # This file is included into the tests' scope: the executor is set for the
  # targets below only.
  if(DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    set(velmora_saved_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/with-xvfb)
  velmora_add_test(xtest_input_sink_test LABEL x11
    SOURCES xtest_input_sink_test.cpp LIBS velmora_platform PkgConfig::VELMORA_X11)
  velmora_add_test(x11_pointer_speed_test LABEL x11
    SOURCES x11_pointer_speed_test.cpp LIBS velmora_platform PkgConfig::VELMORA_X11)
  velmora_add_test(x11_error_trap_test LABEL x11
    SOURCES x11_error_trap_test.cpp LIBS velmora_platform PkgConfig::VELMORA_X11)
  velmora_add_test(platform_bindings_test LABEL x11
    SOURCES platform_bindings_test.cpp LIBS velmora_platform)
  if(DEFINED velmora_saved_emulator)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${velmora_saved_emulator}")
    unset(velmora_saved_emulator)
  else()
    unset(CMAKE_CROSSCOMPILING_EMULATOR)
  endif()
endif()

velmora_add_test(termination_signals_test LABEL unit SOURCES termination_signals_test.cpp LIBS velmora_signals)
