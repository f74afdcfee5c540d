# Device link, apply, the action executor and the simulated mouse.
velmora_add_test(command_report_test LABEL unit SOURCES command_report_test.cpp LIBS velmora_device velmora_sim)
velmora_add_test(report_descriptor_test LABEL unit SOURCES report_descriptor_test.cpp LIBS velmora_device velmora_sim)
velmora_add_test(find_mouse_test LABEL unit SOURCES find_mouse_test.cpp LIBS velmora_device)
velmora_add_test(simulated_mouse_test LABEL unit SOURCES simulated_mouse_test.cpp LIBS velmora_sim)
velmora_add_test(input_listener_test LABEL unit SOURCES input_listener_test.cpp LIBS velmora_device velmora_sim)
velmora_add_test(virtual_keys_test LABEL unit SOURCES virtual_keys_test.cpp LIBS velmora_actions)
velmora_add_test(apply_test LABEL unit SOURCES apply_test.cpp
  LIBS velmora_core velmora_sim velmora_test_support)
velmora_add_test(action_executor_test LABEL unit SOURCES action_executor_test.cpp
  LIBS velmora_core velmora_sim velmora_test_support)
if(TARGET velmora_hidapi)
  velmora_add_test(hidapi_device_test LABEL unit SOURCES hidapi_device_test.cpp LIBS velmora_hidapi velmora_platform_linux_headers)
endif()
velmora_add_test(app_slot_switcher_test LABEL unit SOURCES app_slot_switcher_test.cpp
  LIBS velmora_core velmora_sim velmora_test_support)
