/*
 * Keeps engine systems in a list searched by exact type; list order is the hook order, and its
 * reverse is the order of destruction.
 */
#include "engine/core/SystemRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace th {

std::string TypeDisplayName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    // __cxa_demangle allocates with malloc, so the buffer goes back through free, which accepts
    // null.
    std::free(name);
    return out;
}

// Pops from the back because the vector's own clear promises no destruction order.
void SystemRegistry::Clear() {
    while (!systems_.empty()) systems_.pop_back();
}

EngineSystem* SystemRegistry::FindByType(const std::type_info& type) const {
    for (const auto& entry : systems_)
        if (entry.first == type) return entry.second.get();
    return nullptr;
}

void SystemRegistry::Put(const std::type_info& type, std::unique_ptr<EngineSystem> system) {
    for (auto& entry : systems_) {
        if (entry.first == type) {
            // The slot is kept, so replacing B in A, B, C leaves the hook order unchanged.
            entry.second = std::move(system);
            return;
        }
    }
    systems_.emplace_back(type, std::move(system));
}

void SystemRegistry::Missing(const std::type_info& type) {
    throw std::logic_error("no engine system " + TypeDisplayName(type) +
                           " is installed (the app installs them: src/app/GameApp.cpp)");
}

}  // namespace th
