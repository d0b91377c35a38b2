# Sources of src/game/ads
list(APPEND GAME_SOURCES
  ads/AdsAccess.cpp
  ads/AdsGecis.cpp
  ads/AdsManager.cpp
  ads/BannerRaklam2.cpp
  ads/BannerReklam.cpp
  ads/odulluReklam.cpp
)
