#pragma once
// The mission's level setup: places the truck chosen in the garage at the spawn point, fixes the cargo
// count the payout and the penalty use, and applies the saved sound setting to the ambient sound. Sits
// on the entity tagged "MapManager", which also carries that ambient audio source.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class AudioSource;

class MapManager : public Component {
public:
    // The truck templates, in the order of their CarIndexNum (the value saved as "SelectedCarNum").
    std::vector<TemplateRef> Cars;
    Ref<Entity> SpawnPoint;
    // The mission's cargo logs: those the scene lists and, once the truck is placed, the logs it brings
    // on its trailer. Only their number is used, for the diagnostic log.
    std::vector<Ref<Entity>> Woods;
    // The cargo count the run controller pays for and charges for: 15 from the start of a mission's
    // level setup on, whatever number of logs the mission holds or delivers.
    static int32_t WoodNum;

    // Places the truck, once, when the component is first enabled (while the scene wakes), so that it is
    // there for every component that looks it up when the scene starts.
    void OnEnable() override;
    // The rest of the level setup: the ambient sound, the cargo count, the log line.
    void Start() override;

    static void Register(TypeRegistry& types);

private:
    int32_t ActiveCarNum = 0;
    Ref<AudioSource> enviorment;
    bool setUp_ = false;
};

}  // namespace th
