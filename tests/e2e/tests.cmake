# The game in a real window, driven by scenario scripts.
# Mesa's GL driver is loaded at run time with thread-local storage on its rasteriser threads; now and then
# the leak checker's suspension of every thread at exit crashes on them ("Tracer caught signal 11") and
# fails a run that found nothing. Windowed runs under the sanitizers therefore check addresses and
# undefined behaviour but not leaks; the game's own code is leak-checked by the headless runs of every
# mission below, which take the same paths without a GL driver.
set(TIMBERHAUL_WINDOW_ENV "")
if(TIMBERHAUL_SANITIZE)
  set(TIMBERHAUL_WINDOW_ENV "ASAN_OPTIONS=detect_leaks=0")
endif()
timberhaul_test(test_e2e_window PROGRAM LINK th_app ENVIRONMENT ${TIMBERHAUL_WINDOW_ENV} SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/WindowedSmokeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowedAdsTest.cpp
)
# The ads' windowed run asks timberhaul-server's house ads, served from the test's process.
target_include_directories(test_e2e_window PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../engine/ads)
target_link_libraries(test_e2e_window PRIVATE th_server)
# The screenshots are read back with stb_image.
target_link_libraries(test_e2e_window PRIVATE PkgConfig::STB)

# The windowed runs again in a real X window on a virtual display, when Xvfb is installed
# (scripts/install-deps.sh). Only in the normal build: under the sanitizers the offscreen runs above take
# the same game and renderer code, and the X11 pass would double the longest tests of the slowest build.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN AND NOT TIMBERHAUL_SANITIZE)
  add_test(NAME WindowedUnderXvfb
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24"
                   env SDL_VIDEODRIVER=x11 TIMBERHAUL_EXPECT_VIDEO_DRIVER=x11
                   $<TARGET_FILE:test_e2e_window> --gtest_filter=WindowedSmoke.*)
  set_tests_properties(WindowedUnderXvfb PROPERTIES TIMEOUT 600)
endif()

# Every mission headless: delivered by the autopilot, lost in the water, checked, deterministic.
timberhaul_test(test_e2e PROGRAM LINK th_app SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MissionE2ETest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClearingE2ETest.cpp
)

# A first installation from launch to the first delivery and back, with the registration service on loopback.
timberhaul_test(test_e2e_first_delivery LINK th_app SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/FirstDeliveryTest.cpp
)
target_include_directories(test_e2e_first_delivery PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_definitions(test_e2e_first_delivery PRIVATE TIMBERHAUL_E2E_DATA="${CMAKE_CURRENT_LIST_DIR}/data"
                                            TIMBERHAUL_GAME_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data")
target_link_libraries(test_e2e_first_delivery PRIVATE PkgConfig::HTTPLIB)

# Every scenario script the README shows, run on the real game.
timberhaul_test(test_e2e_readme PROGRAM LINK th_app SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ReadmeExamplesTest.cpp
)

# Ads end to end, with timberhaul-server's house ads in the test's process on a loopback port.
timberhaul_test(test_e2e_ads LINK th_app SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AdsE2ETest.cpp
)
target_include_directories(test_e2e_ads PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR}/../engine/ads)
target_compile_definitions(test_e2e_ads PRIVATE TIMBERHAUL_GAME_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data")
target_link_libraries(test_e2e_ads PRIVATE th_server)

# The online loop: a real broker started by the tests, the back end in-process, the real menu scene.
timberhaul_test(test_e2e_online LINK th_app SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/OnlineE2ETest.cpp
)
target_include_directories(test_e2e_online PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(test_e2e_online PRIVATE th_server)
