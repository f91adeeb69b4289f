# Network play between two real copies of the program, each on a host of its own
# (a network namespace with its own X display), driven through their windows from
# outside. Needs root, iproute2, xvfb, openbox and xdotool; without them the tests
# report themselves skipped (exit code 77).
#
# The copies run the program of this build folder (sanitized in a sanitizer build;
# the scenarios and the soak are fast enough with it). ORV_E2E_PROGRAM names another
# one, e.g. a Release build: -DORV_E2E_PROGRAM=/path/to/build-rel/bin/orvandel.
set(ORV_E2E_PROGRAM "" CACHE FILEPATH "Program for the network end-to-end tests (empty: this build's)")
find_program(ORV_E2E_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT ORV_E2E_PYTHON)
  find_program(ORV_E2E_PYTHON NAMES python3)
endif()

if(ORV_E2E_PYTHON AND TARGET orvandel)
  if(ORV_E2E_PROGRAM)
    set(e2e_program ${ORV_E2E_PROGRAM})
  else()
    set(e2e_program $<TARGET_FILE:orvandel>)
  endif()
  foreach(scenario handover waitdisconnect finish stopped)
    add_test(NAME e2e_${scenario} COMMAND ${ORV_E2E_PYTHON} -m drivers.netplay ${e2e_program} ${scenario})
    set_tests_properties(e2e_${scenario} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 LABELS "e2e"
      ENVIRONMENT "${orv_drivers_env}")
  endforeach()
  # A stranger on the same network: a siege of idle and slow connections, a foreign
  # hand-over request, a flood of large frames during a stalled send.
  foreach(scenario siege request flood replies places)
    add_test(NAME e2e_hostile_${scenario} COMMAND ${ORV_E2E_PYTHON} -m drivers.hostile ${e2e_program} ${scenario})
    set_tests_properties(e2e_hostile_${scenario} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 LABELS "e2e"
      ENVIRONMENT "${orv_drivers_env}")
  endforeach()
  # A thousand moves over the network on a 64 x 64 field.
  add_test(NAME e2e_soak COMMAND ${ORV_E2E_PYTHON} -m drivers.netplay ${e2e_program} soak 1000)
  set_tests_properties(e2e_soak PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77 LABELS "e2e;soak"
    ENVIRONMENT "${orv_drivers_env}")
endif()
