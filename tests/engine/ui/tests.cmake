timberhaul_test(test_engine_ui LINK th_ui SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/UiTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LayoutTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WidgetTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PointerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputButtonTest.cpp
)
