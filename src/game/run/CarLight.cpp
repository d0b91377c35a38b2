/*
 * Copies one shared flag to two Light components every frame. Start clears the flag and looks the
 * lights up once, so later changes to Lights have no effect on what is switched.
 */
#include "game/run/CarLight.h"

#include "engine/render/Light.h"

namespace th {

bool CarLight::isLighting = false;

namespace {

// A short list, an empty entry and an entity without a Light all give an empty reference.
Ref<Light> LightOn(const std::vector<Ref<Entity>>& lights, size_t i) {
    if (i >= lights.size() || !lights[i]) return {};
    Light* l = lights[i]->GetComponent<Light>();
    return l ? RefOf(*l) : Ref<Light>();
}

}  // namespace

void CarLight::Start() {
    isLighting = false;
    ThisLight = LightOn(Lights, 0);
    ThisLight2 = LightOn(Lights, 1);
    if (!ThisLight || !ThisLight2)
        LogError("CarLight on '" + entity().Path() + "' needs two entries in Lights, each with a Light");
}

void CarLight::Update() {
    // Tested separately, so one missing light does not stop the other.
    if (ThisLight) ThisLight->SetEnabled(isLighting);
    if (ThisLight2) ThisLight2->SetEnabled(isLighting);
}

void CarLight::Register(TypeRegistry& types) {
    types.Register<CarLight>("CarLight")
        .Static("isLighting", &CarLight::isLighting)
        .State("ThisLight", &CarLight::ThisLight)
        .State("ThisLight2", &CarLight::ThisLight2)
        .Field("Lights", &CarLight::Lights);
}

}  // namespace th
