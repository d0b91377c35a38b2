# The game in a real window, driven by scenario scripts.
timberhaul_test(test_e2e_window
  ${CMAKE_CURRENT_LIST_DIR}/WindowedSmokeTest.cpp
)

# The windowed runs again in a real X window on a virtual display, when Xvfb is installed (scripts/install-deps.sh).
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME WindowedUnderXvfb
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24"
                   env SDL_VIDEODRIVER=x11 TIMBERHAUL_EXPECT_VIDEO_DRIVER=x11
                   $<TARGET_FILE:test_e2e_window> --gtest_filter=WindowedSmoke.*)
  set_tests_properties(WindowedUnderXvfb PROPERTIES TIMEOUT 600)
endif()

# Every mission headless: delivered by the autopilot, lost in the water, checked, deterministic.
timberhaul_test(test_e2e
  ${CMAKE_CURRENT_LIST_DIR}/MissionE2ETest.cpp
)
