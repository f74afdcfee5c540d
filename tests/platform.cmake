# Tests of the platform bindings.
velmora_add_test(posix_shell_launcher_test LABEL unit
  SOURCES posix_shell_launcher_test.cpp LIBS velmora_platform velmora_platform_linux_headers velmora_test_support)

if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(x11_key_map_test LABEL unit
    SOURCES x11_key_map_test.cpp LIBS velmora_platform velmora_platform_linux_headers PkgConfig::VELMORA_X11)
  velmora_add_test(layout_key_map_test LABEL unit
    SOURCES layout_key_map_test.cpp LIBS velmora_platform velmora_platform_linux_headers)
  velmora_add_test(sway_layout_source_test LABEL unit
    SOURCES sway_layout_source_test.cpp LIBS velmora_platform velmora_platform_linux_headers)
  velmora_add_test(x11_layout_test LABEL x11
    SOURCES x11_layout_test.cpp LIBS velmora_platform velmora_platform_linux_headers PkgConfig::VELMORA_X11)
  velmora_add_test(xtest_input_sink_test LABEL x11
    SOURCES xtest_input_sink_test.cpp LIBS velmora_platform velmora_platform_linux_headers PkgConfig::VELMORA_X11)
  velmora_add_test(x11_pointer_speed_test LABEL x11
    SOURCES x11_pointer_speed_test.cpp LIBS velmora_platform velmora_platform_linux_headers PkgConfig::VELMORA_X11)
  velmora_add_test(x11_focus_source_test LABEL x11
    SOURCES x11_focus_source_test.cpp LIBS velmora_platform velmora_platform_linux_headers PkgConfig::VELMORA_X11)
  velmora_add_test(x11_error_trap_test LABEL x11
    SOURCES x11_error_trap_test.cpp LIBS velmora_platform velmora_platform_linux_headers PkgConfig::VELMORA_X11)
  velmora_add_test(platform_bindings_test LABEL x11
    SOURCES platform_bindings_test.cpp LIBS velmora_platform velmora_platform_linux_headers)
endif()

velmora_add_test(log_test LABEL unit SOURCES log_test.cpp LIBS velmora_log)
velmora_add_test(termination_signals_test LABEL unit SOURCES termination_signals_test.cpp LIBS velmora_signals)
