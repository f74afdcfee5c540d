# Tests of the real device and input paths against a real Linux kernel: each
# program boots a throw-away guest (tools/run-in-kernel.sh: QEMU, Debian's
# kernel with uhid, hidraw, uinput and evdev) and runs all its cases inside
# it, so a program costs one boot. Without QEMU or a kernel image they are
# skipped with the reason. A boot takes tens of seconds of one core, so
# their high COST starts them first, beside the many short tests.
if(VELMORA_CORE_ONLY OR NOT TARGET velmora-uhid-mouse)
  return()
endif()

# velmora_add_kernel_test(<name> SOURCES ... LIBS ...)
function(velmora_add_kernel_test name)
  cmake_parse_arguments(T "" "MEM;SMP;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_MEM)
    set(T_MEM 768)
  endif()
  if(NOT T_SMP)
    set(T_SMP 1)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMORA_APP_DIR="${VELMORA_APP_DIR}")
  # Several Qt programs at once need more than the guest's default memory.
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env QK_MEM=${T_MEM} QK_SMP=${T_SMP} ${PROJECT_SOURCE_DIR}/tools/in-kernel-test $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS kernel SKIP_RETURN_CODE 77 TIMEOUT ${T_TIMEOUT} COST 1000)
  velmora_test_label_needs(kernel ${name})
endfunction()

velmora_add_kernel_test(kernel_device_test SOURCES kernel_device_test.cpp
  LIBS velmora_hidapi velmora_uhid_mouse velmora_log GTest::gtest_main)

find_package(Qt6 REQUIRED COMPONENTS Core)
velmora_add_kernel_test(kernel_driver_test SOURCES kernel_driver_test.cpp
  LIBS velmora_uhid velmora_sim velmora_macros velmora_test_support Qt6::Core)
add_dependencies(kernel_driver_test velmora velmora-sim velmora-uhid-mouse)

# sway reading the driver's uinput device through libinput, and a Wayland
# client showing what arrives, while the keyboard layout is switched: a
# compositor, a seat manager and udev need more of the guest.
velmora_add_kernel_test(compositor_layout_kernel_test SOURCES compositor_layout_kernel_test.cpp
  LIBS velmora_macros velmora_config velmora_test_support Qt6::Core MEM 1536 SMP 2 TIMEOUT 900)
add_dependencies(compositor_layout_kernel_test velmora velmora-uhid-mouse)

# The package's plug path with udev, logind and the seat user's systemd
# manager for real: the guest boots into systemd (QK_SYSTEMD) with the build
# installed as the package installs it (kernel-plug/systemd-prep.sh) and a
# USB host with a gadget side for a USB mouse (QK_USB); the checks are a
# script (kernel-plug/plug_test.sh) since they drive systemctl, udevadm and
# journalctl. Installing needs everything `cmake --install` installs.
add_test(NAME kernel_plug_test
  COMMAND ${CMAKE_COMMAND} -E env QK_MEM=1024 QK_SYSTEMD=1 QK_USB=1
    QK_SYSTEMD_PREP=${CMAKE_CURRENT_SOURCE_DIR}/kernel-plug/systemd-prep.sh
    VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR} VELMORA_BUILD_DIR=${PROJECT_BINARY_DIR}
    ${PROJECT_SOURCE_DIR}/tools/in-kernel-test ${CMAKE_CURRENT_SOURCE_DIR}/kernel-plug/plug_test.sh)
set_tests_properties(kernel_plug_test PROPERTIES LABELS kernel SKIP_RETURN_CODE 77 TIMEOUT 900 COST 1000)
velmora_test_label_needs(kernel velmora)
velmora_test_label_needs(kernel velmora-uhid-mouse)
velmora_test_label_needs(kernel velmora_install_files)
