# The program on a real desktop (Xvfb with openbox), driven from outside: where the
# dialogs and boxes stand, a read-only saved game, and a close whose default game
# cannot be written. Skips (exit code 77) without Xvfb, openbox or xdotool.
find_program(ORV_DESKTOP_PYTHON NAMES python3)
if(ORV_DESKTOP_PYTHON AND TARGET orvandel)
  add_test(NAME desktop COMMAND ${ORV_DESKTOP_PYTHON} -m drivers.desktop $<TARGET_FILE:orvandel>)
  set_tests_properties(desktop PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 LABELS "e2e"
    ENVIRONMENT "${orv_drivers_env}")
  # The end from outside: SIGTERM, SIGHUP and SIGINT keep the game; a settings file
  # that is a FIFO holds up no start.
  add_test(NAME ending COMMAND ${ORV_DESKTOP_PYTHON} -m drivers.ending $<TARGET_FILE:orvandel>)
  set_tests_properties(ending PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 LABELS "e2e"
    ENVIRONMENT "${orv_drivers_env}")
endif()

# The program under native Wayland, without X: a headless weston with a keyboard of
# the test's own (a module of weston's, built here without the sanitizers, which a
# compositor that is not built with them could not load), read through the
# accessibility bus as a screen reader reads it, with a sound server of its own.
# Skips (exit code 77) without weston, its headers, the accessibility bus or the
# sound server.
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(WESTON IMPORTED_TARGET libweston-10 wayland-server)
endif()
# The accessibility bus's bindings are the system's: Debian's own Python.
find_program(ORV_SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(ORV_SYSTEM_PYTHON AND TARGET orvandel AND WESTON_FOUND)
  enable_language(C)
  add_library(orv_weston_keyboard MODULE ${CMAKE_CURRENT_LIST_DIR}/wayland/keyboard.c)
  target_link_libraries(orv_weston_keyboard PRIVATE PkgConfig::WESTON)
  set_target_properties(orv_weston_keyboard PROPERTIES PREFIX "" COMPILE_OPTIONS "-Wall;-Wextra" LINK_OPTIONS "")
  add_test(NAME wayland COMMAND ${ORV_SYSTEM_PYTHON} -m drivers.wayland
    $<TARGET_FILE:orvandel> $<TARGET_FILE:orv_weston_keyboard>)
  set_tests_properties(wayland PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 LABELS "e2e"
    ENVIRONMENT "${orv_drivers_env}")
endif()
