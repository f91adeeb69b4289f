# The program on a real desktop (Xvfb with openbox), driven from outside: where the
# dialogs and boxes stand, a read-only saved game, and a close whose default game
# cannot be written. Skips (exit code 77) without Xvfb, openbox or xdotool.
find_program(ORV_DESKTOP_PYTHON NAMES python3)
if(ORV_DESKTOP_PYTHON AND TARGET orvandel)
  add_test(NAME desktop COMMAND ${ORV_DESKTOP_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/desktop.py $<TARGET_FILE:orvandel>)
  set_tests_properties(desktop PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 LABELS "e2e"
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
  # The end from outside: SIGTERM, SIGHUP and SIGINT keep the game; a settings file
  # that is a FIFO holds up no start.
  add_test(NAME ending COMMAND ${ORV_DESKTOP_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/ending.py $<TARGET_FILE:orvandel>)
  set_tests_properties(ending PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 LABELS "e2e"
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
endif()
