#pragma once
// The two app store links: the game's own store page (to rate it) and the maker's list of games. The
// store's web address comes from the setting "appStoreUrl"; the application id and developer name are
// the game's own identifiers in that store.

#include <string>

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class Networking : public Component {
public:
    void Rate();
    void More();

    static void Register(TypeRegistry& types);

private:
    void OpenStore(const std::string& pathAndQuery);
};

}  // namespace th
