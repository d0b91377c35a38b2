#pragma once
// The saved keys, tags, fixed entity names and scene numbers every subsystem shares. Keys are compared
// exactly, Turkish letters included.

namespace th::keys {
inline constexpr const char* kDolar = "Dolar";
inline constexpr const char* kMissionIndexNum = "MissionIndexNum";
inline constexpr const char* kSelectedCarNum = "SelectedCarNum";
inline constexpr const char* kOwnTruckNum = "OwnTruckNum";
inline constexpr const char* kHowMayBuying = "howMayBuying";
inline constexpr const char* kActiveCarNum = "ActiveCarNum";
inline constexpr const char* kIsGiftGiven = "isGiftGiven";
inline constexpr const char* kIsCompCreated = "isCompCreated";
inline constexpr const char* kCompanyName = "CompanyName";
inline constexpr const char* kDriverName = "DriverName";
inline constexpr const char* kQualityIndex = "QualityIndex";
inline constexpr const char* kSound = "Sound";
inline constexpr const char* kControlMode = "ControlMode";
inline constexpr const char* kGecisSayi = "GecisSayı";
// Suffix of a social link's reward record: the link entity's name followed by this.
inline constexpr const char* kRewardSuffix = "alındı";
}  // namespace th::keys

// The steering modes saved under "ControlMode" by the settings panel and read by the run's touch
// steering input (through GameSteeringModes, state/SteeringModes.h).
namespace th::controlmodes {
inline constexpr const char* kButtons = "Buttons";
inline constexpr const char* kAccel = "Accel";
inline constexpr const char* kStr = "Str";
}  // namespace th::controlmodes

namespace th::tags {
inline constexpr const char* kVehicle = "Vehicle";
inline constexpr const char* kVagon = "Vagon";
inline constexpr const char* kTruck = "Truck";
inline constexpr const char* kPark = "park";
inline constexpr const char* kZemin = "zemin";
inline constexpr const char* kMapManager = "MapManager";
}  // namespace th::tags

namespace th::names {
inline constexpr const char* kTerrain = "Terrain";
inline constexpr const char* kCameraDirection = "Camera Direction";
}  // namespace th::names

namespace th::scenes {
inline constexpr int kMenu = 0;
// Scene N (N >= 1) is mission N.
}  // namespace th::scenes
