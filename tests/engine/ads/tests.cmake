# The ads client against loopback VAST servers (cpp-httplib), and in the engine's frame.
timberhaul_test(test_engine_ads LINK th_ads SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/VastDocumentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CreativeImageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AdsClientTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AdsSystemTest.cpp
)
target_compile_definitions(test_engine_ads PRIVATE TIMBERHAUL_ADS_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data")
target_link_libraries(test_engine_ads PRIVATE PkgConfig::HTTPLIB PkgConfig::STB)

# The ads client against the real timberhaul-server, in the same process on a loopback port.
timberhaul_test(test_ads_server LINK th_ads SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AdsServerTest.cpp
)
target_link_libraries(test_ads_server PRIVATE th_server)
target_include_directories(test_ads_server PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../..)
