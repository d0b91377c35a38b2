# Sources of src/game/menu
list(APPEND GAME_SOURCES
  menu/CarSelect.cpp
  menu/GameManager.cpp
  menu/GetSocialFree.cpp
  menu/Loading.cpp
  menu/MissionKilit.cpp
  menu/MissionPanelKontrol.cpp
  menu/Networking.cpp
  menu/OnbinBeles.cpp
  menu/SettingMenu.cpp
)
