# Sources of src/engine/ads
list(APPEND ENGINE_SOURCES
  ads/AdTypes.cpp
  ads/AdsClient.cpp
  ads/AdsSystem.cpp
  ads/BannerView.cpp
  ads/CreativeImage.cpp
  ads/FullScreenAd.cpp
  ads/VastDocument.cpp
)
