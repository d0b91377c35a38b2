timberhaul_test(test_engine_vehicle LINK th_app SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/VehicleTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VehicleTouchInputTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DrivetrainTest.cpp
)
