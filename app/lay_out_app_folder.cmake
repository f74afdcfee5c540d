# Run at build time: puts config.ini and Macro.dat into the application
# folder unless they are already there (they hold the user's settings and
# macros once the driver has run).
file(MAKE_DIRECTORY ${APP_DIR})
if(NOT EXISTS ${APP_DIR}/config.ini)
  file(COPY_FILE ${CONFIG_SOURCE} ${APP_DIR}/config.ini)
endif()
if(NOT EXISTS ${APP_DIR}/Macro.dat)
  file(COPY_FILE ${MACRO_SOURCE} ${APP_DIR}/Macro.dat)
endif()
# The KWin script application slots load on KDE, kept current with the tree.
if(DEFINED KWIN_SCRIPT_SOURCE)
  file(MAKE_DIRECTORY ${APP_DIR}/kwin)
  file(COPY_FILE ${KWIN_SCRIPT_SOURCE} ${APP_DIR}/kwin/velmora-focus.js ONLY_IF_DIFFERENT)
endif()
