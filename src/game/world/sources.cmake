# Sources of src/game/world
list(APPEND GAME_SOURCES
  world/BlastEffect.cpp
  world/CircleMoverSample.cpp
  world/FreeRoamControl.cpp
  world/ForceGrassDistanceInEditor.cpp
  world/KeepOnSurface.cpp
  world/PlaceOnSurfaceAtStart.cpp
  world/PlayerHoverController.cpp
  world/RotateCamera.cpp
  world/SpawnInArea.cpp
  world/SurfaceRay.cpp
  world/TerrainDraw.cpp
  world/TerrainQualitySettings.cpp
  world/TreeExplosion.cpp
)
