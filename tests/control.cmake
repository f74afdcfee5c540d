# The command line and the D-Bus control of a running driver.
if(VELMORA_CORE_ONLY)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Test DBus Widgets)
velmora_add_test(control_options_test LABEL unit SOURCES control_options_test.cpp LIBS velmora_control)
velmora_add_test(driver_bus_test LABEL e2e SOURCES driver_bus_test.cpp driver_bus_test_spy.h qt_test_main.cpp
  LIBS velmora_test_support velmora_config velmora_control Qt6::DBus Qt6::Test Qt6::Widgets)
set_target_properties(driver_bus_test PROPERTIES AUTOMOC ON)
target_compile_definitions(driver_bus_test PRIVATE VELMORA_APP_DIR="${VELMORA_APP_DIR}"
  VELMORA_BINARY_DIR="${PROJECT_BINARY_DIR}" VELMORA_CMAKE_COMMAND="${CMAKE_COMMAND}")
add_dependencies(driver_bus_test velmora velmora-sim)
velmora_add_test(driver_bus_service_test LABEL gui SOURCES driver_bus_service_test.cpp driver_bus_test_spy.h
  qt_test_main.cpp LIBS velmora_window velmora_sim velmora_test_support Qt6::Test)
set_target_properties(driver_bus_service_test PROPERTIES AUTOMOC ON)
add_test(NAME velmora_bash_completion
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/completion_test.sh ${PROJECT_SOURCE_DIR}/app/completion/velmora.bash)
set_tests_properties(velmora_bash_completion PROPERTIES LABELS unit)
velmora_add_test(app_slots_dialog_test LABEL gui SOURCES app_slots_dialog_test.cpp qt_test_main.cpp
  LIBS velmora_window velmora_sim velmora_test_support Qt6::Test)
# The README's picture of the dialog (not a test): see the program's head.
add_executable(velmora-app-slots-screenshot app_slots_screenshot.cpp)
target_link_libraries(velmora-app-slots-screenshot PRIVATE velmora_window velmora_sim velmora_test_support Qt6::Test)
target_compile_definitions(velmora-app-slots-screenshot PRIVATE VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
