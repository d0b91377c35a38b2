#pragma once
// A social-media link: its button opens the page and, 5 s of game time later, pays a one-time reward of
// 5000 dollars. The reward is recorded under the link entity's name followed by "alındı", so each link
// pays once per installation; a reward still pending when the menu is left is dropped with the scene.

#include <string>

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class GetSocialFree : public Component {
public:
    // The page to open (http or https).
    std::string url;

    void Openurl();
    // The delayed reward step.
    void cagır();

    static void Register(TypeRegistry& types);
};

}  // namespace th
