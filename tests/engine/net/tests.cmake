# cpp-httplib serves the loopback test servers; the client under test is libcurl.
timberhaul_test(test_engine_net LINK th_net SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/UrlTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpClientTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BrowserLauncherTest.cpp
)
target_link_libraries(test_engine_net PRIVATE PkgConfig::HTTPLIB)
