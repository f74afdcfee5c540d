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
