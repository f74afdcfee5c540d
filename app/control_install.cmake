# What the driver's remote control installs: the D-Bus interface description
# and the shell completions of velmora's options.
include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/org.velmora.Driver1.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/interfaces)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/completion/velmora.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME velmora)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/completion/_velmora
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
