# Tests of the Wayland bindings: the evdev key table, the uinput sink on a
# recording libevdev (unit) and on a real kernel booted in QEMU (kernel), the
# evdev key capture's rules (unit) and on the same kernel (kernel).
if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(evdev_key_table_test LABEL unit
    SOURCES evdev_key_table_test.cpp LIBS velmora_platform velmora_platform_linux_headers)

  # The sink's own sources on the recording stand-in instead of libevdev.
  velmora_add_test(uinput_input_sink_test LABEL unit
    SOURCES uinput_input_sink_test.cpp recording_libevdev.cpp
      ${PROJECT_SOURCE_DIR}/platform/linux/uinput_input_sink.cpp
      ${PROJECT_SOURCE_DIR}/platform/linux/active_layout.cpp
      ${PROJECT_SOURCE_DIR}/platform/linux/layout_key_map.cpp
      ${PROJECT_SOURCE_DIR}/platform/linux/evdev_key_table.cpp)
  target_link_libraries(uinput_input_sink_test PRIVATE velmora_log velmora_platform_linux_headers)
  target_include_directories(uinput_input_sink_test PRIVATE
    $<TARGET_PROPERTY:PkgConfig::VELMORA_EVDEV,INTERFACE_INCLUDE_DIRECTORIES>)

  velmora_add_test(evdev_key_capture_test LABEL unit
    SOURCES evdev_key_capture_test.cpp LIBS velmora_platform velmora_platform_linux_headers velmora_test_support)
endif()

# The sink and the capture on a real kernel: one guest boot per program runs
# its cases. Skipped where QEMU or a kernel image is missing.
if(NOT VELMORA_CORE_ONLY)
  add_executable(uinput_kernel_test uinput_kernel_test.cpp)
  target_link_libraries(uinput_kernel_test PRIVATE velmora_platform velmora_platform_linux_headers velmora_actions
    PkgConfig::VELMORA_EVDEV
    GTest::gtest GTest::gtest_main GTest::gmock)
  velmora_headers(uinput_kernel_test PRIVATE tests)
  add_test(NAME uinput_kernel_test COMMAND ${PROJECT_SOURCE_DIR}/tools/in-kernel-test $<TARGET_FILE:uinput_kernel_test>)
  set_tests_properties(uinput_kernel_test PROPERTIES LABELS kernel SKIP_RETURN_CODE 77 TIMEOUT 600 COST 1000)
  velmora_test_label_needs(kernel uinput_kernel_test)

  # The key capture reading keyboards the test makes in the guest.
  add_executable(evdev_key_capture_kernel_test evdev_key_capture_kernel_test.cpp)
  target_link_libraries(evdev_key_capture_kernel_test PRIVATE velmora_platform velmora_platform_linux_headers
    PkgConfig::VELMORA_EVDEV GTest::gtest GTest::gtest_main GTest::gmock)
  velmora_headers(evdev_key_capture_kernel_test PRIVATE tests)
  add_test(NAME evdev_key_capture_kernel_test
    COMMAND ${PROJECT_SOURCE_DIR}/tools/in-kernel-test $<TARGET_FILE:evdev_key_capture_kernel_test>)
  set_tests_properties(evdev_key_capture_kernel_test PROPERTIES LABELS kernel SKIP_RETURN_CODE 77 TIMEOUT 600 COST 1000)
  velmora_test_label_needs(kernel evdev_key_capture_kernel_test)
endif()

velmora_add_test(input_binding_choice_test LABEL unit SOURCES input_binding_choice_test.cpp LIBS velmora_platform velmora_platform_linux_headers)
if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(window_system_test LABEL unit SOURCES window_system_test.cpp LIBS velmora_window)
  velmora_add_test(window_key_capture_test LABEL gui
    SOURCES window_key_capture_test.cpp qt_test_main.cpp LIBS velmora_window)
endif()

# The driver under a headless Weston the test starts itself: one process, one
# compositor. Skipped where Weston is not installed.
if(NOT VELMORA_CORE_ONLY)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(weston_driver_test weston_driver_test.cpp)
  target_link_libraries(weston_driver_test PRIVATE velmora_window velmora_sim velmora_test_support Qt6::Test
    GTest::gtest GTest::gmock)
  target_compile_definitions(weston_driver_test PRIVATE VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME weston_driver_test COMMAND weston_driver_test)
  set_tests_properties(weston_driver_test PROPERTIES LABELS wayland SKIP_RETURN_CODE 77 TIMEOUT 300)
  velmora_test_label_needs(wayland weston_driver_test)
endif()

if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(gsettings_layout_source_test LABEL unit
    SOURCES gsettings_layout_source_test.cpp LIBS velmora_platform velmora_platform_linux_headers PkgConfig::VELMORA_GIO)
  velmora_add_test(gsettings_pointer_speed_test LABEL unit
    SOURCES gsettings_pointer_speed_test.cpp LIBS velmora_platform velmora_platform_linux_headers PkgConfig::VELMORA_GIO)
endif()

if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(kde_layout_source_test LABEL wayland
    SOURCES kde_layout_source_test.cpp LIBS velmora_platform velmora_platform_linux_headers velmora_test_support
      PkgConfig::VELMORA_GIO)
  velmora_add_test(kwin_pointer_speed_test LABEL unit
    SOURCES kwin_pointer_speed_test.cpp LIBS velmora_platform velmora_platform_linux_headers PkgConfig::VELMORA_GIO)
endif()
