# The main window: its pages' painting, pointer rules and status blinker, the
# window itself (start-up, tray, close) and its real shape under Xvfb.
if(NOT VELMORA_CORE_ONLY)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  velmora_add_test(pointer_interaction_test LABEL unit SOURCES pointer_interaction_test.cpp
    LIBS velmora_skin_window velmora_test_support)
endif()
if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(page_painter_test LABEL gui SOURCES page_painter_test.cpp qt_test_main.cpp
    LIBS velmora_skin_window velmora_test_support)
endif()
velmora_add_test(status_blinker_test LABEL unit SOURCES status_blinker_test.cpp LIBS velmora_status_blinker)
if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(velmora_dlg_test LABEL gui SOURCES velmora_dlg_test.cpp qt_test_main.cpp
    LIBS velmora_window velmora_sim velmora_test_support Qt6::Test)
  velmora_add_test(main_page_test LABEL gui SOURCES main_page_test.cpp qt_test_main.cpp
    LIBS velmora_window velmora_sim velmora_test_support Qt6::Test)
endif()

# The window on a real X server. The tray test starts trayer as the
# notification area.
if(NOT VELMORA_CORE_ONLY)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VELMORA_XSHAPE REQUIRED IMPORTED_TARGET x11 xext)
  velmora_add_test(velmora_dlg_x11_test LABEL x11 SOURCES velmora_dlg_x11_test.cpp qt_x11_test_main.cpp
    LIBS velmora_window velmora_sim velmora_test_support Qt6::Test PkgConfig::VELMORA_XSHAPE
    PkgConfig::VELMORA_X11)
  # The tray click with a StatusNotifier host (a stand-in watcher on a
  # private session bus) and with an XEmbed one (trayer).
  velmora_add_test(status_notifier_tray_x11_test LABEL x11 SOURCES status_notifier_tray_x11_test.cpp
    LIBS velmora_window velmora_sim velmora_test_support Qt6::Test Qt6::DBus PkgConfig::VELMORA_X11)
  set_target_properties(status_notifier_tray_x11_test PROPERTIES AUTOMOC ON)
  velmora_add_test(advanced_page_x11_test LABEL x11 SOURCES advanced_page_x11_test.cpp qt_x11_test_main.cpp
    LIBS velmora_window velmora_sim velmora_test_support Qt6::Test PkgConfig::VELMORA_X11)
endif()
if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(driver_main_test LABEL gui SOURCES driver_main_test.cpp qt_test_main.cpp
    LIBS velmora_window velmora_sim velmora_test_support Qt6::Test)
endif()

# The advanced page: the macro editor and recording in the window.
if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(advanced_page_test LABEL gui SOURCES advanced_page_test.cpp qt_test_main.cpp
    LIBS velmora_window velmora_sim velmora_test_support Qt6::Test)
endif()

# The driver's language: the choice, the texts in both languages, the skin's
# English text set and texts in their fields, and velmora --help.
if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(ui_language_test LABEL gui SOURCES ui_language_test.cpp qt_test_main.cpp
    LIBS velmora_window velmora_test_support)
  target_compile_definitions(ui_language_test PRIVATE VELMORA_APP_DIR="${VELMORA_APP_DIR}")
  add_dependencies(ui_language_test velmora)
endif()

# The driver's own on-screen notice under openbox, with no notification
# server.
if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(notice_window_x11_test LABEL x11 SOURCES notice_window_x11_test.cpp qt_x11_test_main.cpp
    LIBS velmora_window velmora_test_support Qt6::Test PkgConfig::VELMORA_X11)
endif()
if(NOT VELMORA_CORE_ONLY)
  velmora_add_test(feedback_notifier_test LABEL gui SOURCES feedback_notifier_test.cpp qt_test_main.cpp
    LIBS velmora_window velmora_test_support Qt6::Test)
endif()
