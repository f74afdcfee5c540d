# Application slots: a focus change to the mouse's first report of the new
# slot, the switcher's wake-ups while the focus stays, and alt-tab's switches.
velmora_add_bench(velmora_app_slots_bench SOURCES app_slots_bench.cpp LIBS velmora_core velmora_config velmora_sim
  velmora_files velmora_platform_linux_headers)
