# Durable saves: the replacer's own cases, and the crash test that kills a
# saving process a few hundred times (label durability: it forks and takes
# some seconds).
velmora_add_test(durable_file_replacer_test LABEL unit
  SOURCES durable_file_replacer_test.cpp LIBS velmora_files velmora_platform_linux_headers velmora_test_support)
velmora_add_test(durability_test LABEL durability
  SOURCES durability_test.cpp LIBS velmora_files velmora_platform_linux_headers velmora_test_support)
