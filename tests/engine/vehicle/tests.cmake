# The vehicle package with what it stands on: no game, no app.
timberhaul_test(test_engine_vehicle LINK th_vehicle th_ui th_store SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/VehicleTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VehicleTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VehicleTouchInputTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DrivetrainTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TruckTemplatesTest.cpp
)
