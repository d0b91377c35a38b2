#pragma once
// What lives as long as the engine: engine systems (the store, the HTTP client, the settings, the
// renderer, audio...). The app installs them, each once, before the first scene loads; game and engine
// code find them by type:
//
//     engine.systems().Install(std::make_unique<HttpClient>(engine.log()));
//     HttpClient* http = engine.systems().Find<HttpClient>();   // nullptr when not installed
//     PrefStore& prefs = engine.systems().Get<PrefStore>();     // throws when not installed
//
// The engine calls every system's hooks in installation order at the points of docs/frame-order.md, and
// destroys them in the opposite order when it shuts down (after the last scene has ended), so a system
// may use the ones installed before it for its whole life. What lives as long as a scene is a scene
// service instead (SceneServiceRegistry.h).

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace th {

class Scene;

// The hooks are optional: a system that only holds data (the settings) overrides none.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // After a scene has been built and has woken (Awake, OnEnable).
    virtual void OnSceneLoaded(Scene& /*scene*/) {}
    // Before the current scene ends: a load is replacing it, or the engine shuts down.
    virtual void OnSceneUnloading(Scene& /*scene*/) {}
    // Start of every frame with a scene, before the fixed steps: device input, finished HTTP transfers.
    virtual void BeginFrame(Scene& /*scene*/) {}
    // After LateUpdate and the scene services' EndFrame: drawing.
    virtual void Render(Scene& /*scene*/) {}
    // Once, when the engine shuts down, after the last scene has ended.
    virtual void OnQuit() {}
    // Network work this system has started and not yet handed over to the main thread: HTTP requests,
    // ad loads and their tracking calls, push messages on their way. A system that talks to a server
    // reports it, so a headless script can wait for the network instead of for wall-clock time.
    virtual size_t TransfersInFlight() const { return 0; }
};

class SystemRegistry {
public:
    SystemRegistry() = default;
    ~SystemRegistry() { Clear(); }
    SystemRegistry(const SystemRegistry&) = delete;
    SystemRegistry& operator=(const SystemRegistry&) = delete;

    // The engine owns `system` from now on. A system of the same type installed earlier is destroyed and
    // replaced in its place (tests hand the engine other settings or another HTTP client); anything that
    // kept a pointer to the old one must look it up again.
    template <class T>
    T& Install(std::unique_ptr<T> system) {
        static_assert(std::is_base_of_v<EngineSystem, T>, "an engine system derives from EngineSystem");
        T& ref = *system;
        Put(typeid(T), std::move(system));
        return ref;
    }
    // The system installed as exactly type T, or nullptr.
    template <class T>
    T* Find() const {
        return static_cast<T*>(FindByType(typeid(T)));
    }
    // The system installed as exactly type T; throws std::logic_error naming T when there is none (the
    // app forgot to install it).
    template <class T>
    T& Get() const {
        if (EngineSystem* s = FindByType(typeid(T))) return static_cast<T&>(*s);
        Missing(typeid(T));
    }

    // Calls `f(system)` for every system, in installation order.
    template <class F>
    void ForEach(F&& f) const {
        for (const auto& entry : systems_) f(*entry.second);
    }
    size_t size() const { return systems_.size(); }
    // What every system reports in flight (EngineSystem::TransfersInFlight), added up.
    size_t TransfersInFlight() const {
        size_t n = 0;
        for (const auto& entry : systems_) n += entry.second->TransfersInFlight();
        return n;
    }

    // Destroys every system, the last installed first.
    void Clear();

private:
    EngineSystem* FindByType(const std::type_info& type) const;
    void Put(const std::type_info& type, std::unique_ptr<EngineSystem> system);
    [[noreturn]] static void Missing(const std::type_info& type);

    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems_;
};

// A readable name of a C++ type for messages ("th::PhysicsWorld").
std::string TypeDisplayName(const std::type_info& type);

}  // namespace th
