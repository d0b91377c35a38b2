/*
 * Turns the scene into flat lists once per frame, then draws those lists for every lens. Render
 * runs the steps in a fixed order: Gather fills the items, terrains and atmosphere values,
 * GatherLights picks the lights, ShadowPass fills the shadow map, and DrawLens draws sky, terrain,
 * meshes, vegetation and transparent meshes. The steps communicate through lighting_, items_,
 * terrains_ and stats_, so a step moved ahead of the one that fills its input works on stale data.
 * They also share the OpenGL state: a pass that switches culling, blending or depth writes puts
 * them back for the next.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Atmosphere.h"
#include "engine/render/Lens.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Shaders.h"

namespace th {

namespace {

void BuildOrThrow(GlProgram& p, const char* name, const std::string& vs, const std::string& fs) {
    std::string error;
    if (!p.Build(name, vs.c_str(), fs.c_str(), error)) throw std::runtime_error("renderer: " + error);
}

// The range test comes first because shifting a 32-bit value by a negative count or by 32 or more
// is undefined. Layer 5 tests bit value 32; layer -1 or 40 is in no mask.
bool InMask(LayerMask mask, int layer) {
    return layer >= 0 && layer < 32 && (mask & (1u << unsigned(layer))) != 0;
}

}  // namespace

Renderer::Renderer(Log& log) : meshes_(log) {
    // The full set now, so that a driver that refuses the shaders is found at once.
    LitPrograms& full = Lit({});
    BuildOrThrow(depthProgram_, "depth", shaders::DepthVertex(), shaders::DepthFragment());
    BuildOrThrow(skyProgram_, "sky", shaders::SkyVertex(), shaders::SkyFragment());
    BuildOrThrow(lineProgram_, "line", shaders::LineVertex(), shaders::LineFragment());
    BuildOrThrow(upscaleProgram_, "upscale", shaders::UpscaleVertex(), shaders::UpscaleFragment());
    // The vegetation renderer is given programs that live in lit_. Each set is held by a
    // unique_ptr, so its address stays the same when more sets are added to the map.
    vegetation_ = std::make_unique<VegetationRenderer>(meshes_, full.mesh, full.billboard, depthProgram_);
    // A core context draws nothing without a vertex array bound, so the full-screen triangles,
    // which have no vertex data, bind this empty one.
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    // Tightly packed x, y, z floats, 12 bytes a vertex. The vertex array remembers this buffer and
    // layout, so DrawParticles only has to bind it and refill the buffer.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);
    // Meshes are wound clockwise seen from the front (left-handed axes).
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
}

// Frees only the raw names held here; the render targets release theirs in their own destructors,
// which run after this body, so the context must outlive the whole object.
Renderer::~Renderer() {
    glDeleteBuffers(1, &lineVbo_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteVertexArrays(1, &emptyVao_);
}

Renderer::LitPrograms& Renderer::Lit(const shaders::LitFeatures& f) {
    // One bit per feature gives a key from 0 to 7: shadows with full terrain detail but no local
    // lights is 1 | 4 = 5. A new feature needs a bit of its own, or two different sets would share
    // a key.
    int key = (f.shadows ? 1 : 0) | (f.localLights ? 2 : 0) | (f.fullDetail ? 4 : 0);
    auto& set = lit_[key];
    if (!set) {
        set = std::make_unique<LitPrograms>();
        BuildOrThrow(set->mesh, "mesh", shaders::MeshVertex(), shaders::MeshFragment(f));
        BuildOrThrow(set->terrain, "terrain", shaders::TerrainVertex(), shaders::TerrainFragment(f));
        BuildOrThrow(set->billboard, "billboard", shaders::BillboardVertex(), shaders::BillboardFragment(f));
    }
    return *set;
}

// Reads what GatherLights and ShadowPass decided, so it has to be called after both. Early in the
// frame it would choose by the previous frame's lights and shadows.
Renderer::LitPrograms& Renderer::FrameLit() {
    return Lit({lighting_.shadowsOn, lighting_.lightCount > 0, quality_.fullTerrainDetail});
}

// The limits keep the map between 256 and 8192 texels and the half width at 5 or more, which also
// keeps the texel size in ShadowPass above zero. Once this has been called, the quality level no
// longer changes the map size.
void Renderer::SetShadowQuality(int mapSize, float halfExtent) {
    shadowMapSize_ = std::clamp(mapSize, 256, 8192);
    shadowMapSizeFixed_ = true;
    shadowHalfExtent_ = std::max(halfExtent, 5.0f);
}

// The map's comparator accepts a string_view directly, so no temporary string is built. An unknown
// name gives 0, as does a target whose buffers could not be created.
unsigned Renderer::FindTexture(std::string_view name) const {
    auto it = targets_.find(name);
    return it == targets_.end() ? 0u : it->second->texture();
}

void Renderer::BeginPass(FramePass pass) {
    if (!passTiming_) return;
    // OpenGL runs behind the CPU; waiting here makes the work already issued count towards the
    // pass that issued it.
    glFinish();
    double now =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // FramePass::Count stands for no running pass, so the first mark of a frame only starts the
    // clock. Times are added up because the lens passes run once per lens.
    if (pass_ != FramePass::Count) stats_.passMs[int(pass_)] += float(now - passStart_);
    pass_ = pass;
    passStart_ = now;
}

// Emitters and terrain meshes are keyed by address, and an object of the next scene may be
// allocated at an old address and would then inherit the wrong entry. The mesh cache is not tied
// to a scene here and stays.
void Renderer::OnSceneUnloading(Scene& /*scene*/) {
    emitters_.clear();
    terrainMeshes_.clear();
    sceneTerrains_.Clear();
    items_.clear();
    terrains_.clear();
}

// Rebuilds the frame's draw lists and atmosphere values from the components. No lens is considered
// yet: culling and layer masks are applied later, so one list serves the shadow map and every
// lens.
void Renderer::Gather(Scene& scene) {
    items_.clear();
    const PhysicsWorld* physics = scene.FindService<PhysicsWorld>();
    for (MeshRenderer* mr : scene.FindObjectsOfType<MeshRenderer>()) {
        MeshCache::Entry& e = meshes_.Get(mr->mesh);
        const Transform& t = mr->transform();
        Vec3 scale = t.lossyScale();
        // Moving bodies are drawn between their last two physics steps, so motion is smooth at any rate.
        Vec3 position = t.position();
        Quat rotation = t.rotation();
        if (physics) physics->InterpolatedPose(mr->entity(), position, rotation);
        MeshRenderer::Fit fit = mr->FitBounds(e.data.boundsMin, e.data.boundsMax);
        // The rightmost matrix acts first: the mesh is scaled and moved to its fitted bounds in
        // its own space, and only then posed in the world.
        glm::mat4 m = PoseMatrix(position, rotation, scale) *
                      glm::scale(glm::translate(glm::mat4(1.0f), ToGlm(fit.offset)), ToGlm(fit.scale));
        const Material* mat = mr->material.Get();
        Color c = mr->EffectiveColor();
        DrawItem it;
        // This address is used until the frame's last draw and is also the key that groups
        // instances, so the cache entry must stay in place that long.
        it.mesh = &e.gpu;
        std::memcpy(it.instance.model, &m[0][0], sizeof(it.instance.model));
        it.transparent = mat && mat->transparent;
        it.instance.tint[0] = c.r;
        it.instance.tint[1] = c.g;
        it.instance.tint[2] = c.b;
        // Opaque items get alpha 1 whatever their colour says.
        it.instance.tint[3] = it.transparent ? c.a : 1.0f;
        it.instance.params[0] = 1;
        it.instance.params[1] = mat ? mat->emission : 0;
        it.instance.params[2] = it.instance.params[3] = 0;
        it.centre = glm::vec3(m * glm::vec4(ToGlm(e.centre), 1));
        Vec3 drawn = Vec3::Scale(scale, fit.scale);
        // The largest absolute axis scale keeps the sphere around the whole mesh under uneven or
        // mirrored scaling: radius 0.5 with scale (1, -3, 2) becomes 1.5. A smaller value would
        // let visible meshes be culled.
        it.radius = e.radius * std::max({std::fabs(drawn.x), std::fabs(drawn.y), std::fabs(drawn.z)});
        it.layer = mr->entity().layer();
        it.castShadows = mr->castShadows && !it.transparent;
        items_.push_back(it);
    }
    terrains_.clear();
    if (terrainFinder_)
        terrainFinder_(scene, terrains_);
    else
        sceneTerrains_.Collect(scene, terrains_);
    for (const auto& t : terrains_)
        if (t.surface) {
            // The mesh is made the first time a terrain is seen and brought up to date every
            // frame, before any lens draws it. Terrains without a surface get none, but their
            // vegetation is still drawn.
            auto& mesh = terrainMeshes_[t.key];
            if (!mesh) mesh = std::make_unique<TerrainMesh>();
            mesh->Sync(*t.surface);
        }

    // Starting from defaults each frame keeps a removed atmosphere or light from leaving its
    // values behind.
    lighting_ = SceneLighting{};
    if (const Atmosphere* a = scene.FindObjectOfType<Atmosphere>()) {
        lighting_.horizon = ToGlm(a->horizonColor);
        // The alpha of the zenith colour serves as a switch: above 0.5 the colour replaces the
        // clear colour of lenses that draw to the window.
        lighting_.zenithOverride = a->zenithColor.a > 0.5f;
        lighting_.zenithColor = ToGlm(a->zenithColor);
        lighting_.fogDensity = std::max(a->fogDensity, 0.0f);
        lighting_.ambientSky = ToGlm(a->ambientSky);
        lighting_.ambientGround = ToGlm(a->ambientGround);
    }
}

// Picks the strongest directional light as the sun, the first one found winning a tie, and the
// local lights nearest to the main lens. Without a main lens distances are measured from the world
// origin and shadows stay off.
void Renderer::GatherLights(Scene& scene, const LensView* main) {
    const Light* sun = nullptr;
    struct Local {
        const Light* light;
        // The squared distance sorts in the same order as the distance and needs no square root.
        float d2;
    };
    std::vector<Local> locals;
    Vec3 eye = main ? main->eye : Vec3::Zero();
    for (const Light* l : scene.FindObjectsOfType<Light>()) {
        if (l->type == LightType::Directional) {
            if (!sun || l->intensity > sun->intensity) sun = l;
        } else if (l->intensity > 0 && l->range > 0) {
            locals.push_back({l, (l->transform().position() - eye).SqrMagnitude()});
        }
    }
    if (sun) {
        lighting_.sunDirection = ToGlm(sun->transform().forward().Normalized());
        lighting_.sunColor = ToGlm(sun->color) * sun->intensity;
    }
    lighting_.shadowsOn = sun && sun->shadows && main;
    std::sort(locals.begin(), locals.end(), [](const Local& a, const Local& b) { return a.d2 < b.d2; });
    // The smallest of three limits wins: twelve lights at level 1, which allows 4, leave the
    // nearest 4. A negative allowance counts as 0.
    lighting_.lightCount =
        std::min({int(locals.size()), SceneLighting::kMaxLights, std::max(quality_.maxLocalLights, 0)});
    for (int i = 0; i < lighting_.lightCount; ++i) {
        const Light& l = *locals[size_t(i)].light;
        Vec3 p = l.transform().position(), f = l.transform().forward().Normalized();
        float type = l.type == LightType::Spot ? 1.0f : 2.0f;
        lighting_.lightPosition[i] = {p.x, p.y, p.z, type};
        // The fourth component is the cosine of half the cone angle: a spotAngle of 60 gives cos
        // 30°, about 0.866. Point lights get a value too and are told apart by the type 2 in the
        // position.
        lighting_.lightDirection[i] = {f.x, f.y, f.z, std::cos(Clamp(l.spotAngle, 1, 179) * kDeg2Rad / 2)};
        lighting_.lightColor[i] = glm::vec4(ToGlm(l.color) * l.intensity, l.range);
    }
    stats_.lights = lighting_.lightCount + (sun && sun->intensity > 0 ? 1 : 0);
}

// Width and height are those of the target the lens draws into, not of the window, so the
// level-of-detail choice follows the pixels really drawn. The pose comes from DrawnPose, and
// everything else in the view is built from that same pose.
LensView Renderer::MakeView(const Lens& lens, int width, int height) const {
    LensView v;
    Quat rotation;
    lens.DrawnPose(v.eye, rotation);
    v.forward = rotation * Vec3::Forward();
    float aspect = float(std::max(width, 1)) / float(std::max(height, 1));
    v.view = ViewMatrix(v.eye, rotation);
    v.projection = lens.orthographic
                       ? OrthographicMatrix(lens.orthographicSize, aspect, lens.nearClip, lens.farClip)
                       : PerspectiveMatrix(lens.fieldOfView, aspect, lens.nearClip, lens.farClip);
    v.viewProjection = v.projection * v.view;
    v.frustum = Frustum(v.viewProjection);
    v.lod = {v.eye, float(height), lens.fieldOfView, lens.orthographic, lens.orthographicSize};
    v.mask = lens.cullingMask;
    v.orthographic = lens.orthographic;
    v.farClip = lens.farClip;
    return v;
}

// Uniforms belong to a program, so this runs for each lit program and each lens. It leaves the
// program in use, and callers set their extra uniforms straight after.
void Renderer::ApplyLighting(GlProgram& p, const LensView& view) {
    p.Use();
    p.Set("uViewProj", view.viewProjection);
    p.Set("uSunDir", lighting_.sunDirection);
    p.Set("uSunColor", lighting_.sunColor);
    p.Set("uAmbientSky", lighting_.ambientSky);
    p.Set("uAmbientGround", lighting_.ambientGround);
    p.Set("uLightCount", lighting_.lightCount);
    p.SetArray("uLightPos", lighting_.lightPosition, SceneLighting::kMaxLights);
    p.SetArray("uLightDir", lighting_.lightDirection, SceneLighting::kMaxLights);
    p.SetArray("uLightColor", lighting_.lightColor, SceneLighting::kMaxLights);
    p.Set("uShadowOn", lighting_.shadowsOn ? 1 : 0);
    // Texture unit 0, where DrawLens binds the shadow map.
    p.Set("uShadowMap", 0);
    p.Set("uLightViewProj", lighting_.lightViewProjection);
    p.Set("uFogColor", lighting_.horizon);
    p.Set("uFogDensity", lighting_.fogDensity);
    p.Set("uEye", ToGlm(view.eye));
    p.Set("uDitherInvert", 0);
}

// Runs once per frame, before any lens is drawn, since all lenses sample the same map through
// lightViewProjection. If the map cannot be created it clears shadowsOn, and FrameLit then picks
// programs without shadows.
void Renderer::ShadowPass(const LensView& main, const Lens* mainLens) {
    if (!lighting_.shadowsOn) return;
    if (!shadowMap_.Ensure(RenderTarget::Kind::ShadowDepth, shadowMapSize_, shadowMapSize_)) {
        lighting_.shadowsOn = false;
        return;
    }
    // The map covers a square around the point the main lens looks at, snapped to whole texels so that
    // shadow edges do not crawl as the lens moves.
    Vec3 dir{lighting_.sunDirection.x, lighting_.sunDirection.y, lighting_.sunDirection.z};
    // With the default half width of 45 the centre lies min(22.5, 25) = 22.5 ahead of the lens, so
    // most of the map covers ground in front of it.
    Vec3 focus = main.eye + main.forward * std::min(shadowHalfExtent_ * 0.5f, 25.0f);
    // An up vector nearly parallel to the view direction gives no usable rotation, so a sun within
    // about 8 degrees of vertical uses forward instead.
    Quat rot = Quat::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vec3::Forward() : Vec3::Up());
    // Only the rotation, seen from the world origin, so that the texel grid below is fixed to the
    // world and not to the moving lens.
    glm::mat4 base = ViewMatrix(Vec3::Zero(), rot);
    glm::vec4 f = base * glm::vec4(ToGlm(focus), 1);
    // The default 90 over 2048 texels gives about 0.0439 a texel; an x of 10 is then 227.55 texels
    // and snaps down to 227, about 9.976.
    float texel = 2 * shadowHalfExtent_ / float(shadowMapSize_);
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    const float back = 250;
    // Puts the focus at depth 250, so the near plane at 1 leaves room for tall or distant casters
    // on the sun's side. With the default extent the far plane is at 340, 90 beyond the focus.
    glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(-f.x, -f.y, -(f.z - back))) * base;
    glm::mat4 proj = glm::orthoLH_NO(-shadowHalfExtent_, shadowHalfExtent_, -shadowHalfExtent_,
                                     shadowHalfExtent_, 1.0f, back + shadowHalfExtent_ * 2);
    lighting_.lightViewProjection = proj * view;
    Frustum lightFrustum(lighting_.lightViewProjection);

    shadowMap_.Bind();
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Both sides of a surface are written, so thin, one-sided meshes cast a shadow whichever way
    // they face. The polygon offset pushes the stored depths away from the light, which keeps lit
    // surfaces from shadowing themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    depthProgram_.Use();
    depthProgram_.Set("uViewProj", lighting_.lightViewProjection);
    depthProgram_.Set("uSway", 0.0f);
    batches_.clear();
    // Casters are culled against the light's volume, not the lens's, because an object out of view
    // can still throw a shadow into it. The main lens's layer mask does apply.
    for (const auto& it : items_)
        if (it.castShadows && InMask(main.mask, it.layer) && lightFrustum.SphereVisible(it.centre, it.radius))
            batches_[it.mesh].push_back(it.instance);
    for (auto& [mesh, list] : batches_) mesh->Draw(list.data(), list.size(), stats_);
    for (const auto& t : terrains_) vegetation_->DrawShadowCasters(t, mainLens, stats_);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    stats_.shadows = true;
}

// DrawLens must have set lighting_.zenith for this lens first. Depth is neither tested nor
// written, so whatever follows covers the sky at any distance.
void Renderer::DrawSky(const LensView& view) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    skyProgram_.Use();
    // The inverse leads from clip space back to the world, which gives the view direction behind
    // each pixel.
    skyProgram_.Set("uInvViewProj", glm::inverse(view.viewProjection));
    skyProgram_.Set("uZenith", lighting_.zenith);
    skyProgram_.Set("uHorizon", lighting_.horizon);
    skyProgram_.Set("uGround", lighting_.ambientGround * 1.6f);
    skyProgram_.Set("uSunDir", lighting_.sunDirection);
    skyProgram_.Set("uSunColor", lighting_.sunColor);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats_.drawCalls;
    stats_.triangles += 1;
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// Groups the visible items by mesh so that each mesh takes one instanced draw. The caller sets the
// program's uniforms and the blend and depth state; this only filters, batches and draws.
void Renderer::DrawMeshes(const LensView& view, bool transparent, GlProgram& program) {
    batches_.clear();
    for (const auto& it : items_)
        if (it.transparent == transparent && InMask(view.mask, it.layer) &&
            view.frustum.SphereVisible(it.centre, it.radius))
            batches_[it.mesh].push_back(it.instance);
    program.Use();
    for (auto& [mesh, list] : batches_) {
        mesh->Draw(list.data(), list.size(), stats_);
        stats_.meshInstances += int(list.size());
    }
}

// Clears every owner, then sets it again for the emitters found this frame; what is still empty
// afterwards is erased. The weak pointer notices a destroyed emitter without keeping it alive.
void Renderer::StepParticles(Scene& scene, float dt) {
    for (auto& [key, e] : emitters_) e.owner.reset();
    for (ParticleEmitter* pe : scene.FindObjectsOfType<ParticleEmitter>()) {
        Emitter& e = emitters_[pe];
        e.owner = pe->shared_from_this();
        e.sim.Step(dt, *pe, true);
    }
    // Emitters that ended or were switched off this frame stop drawing.
    for (auto it = emitters_.begin(); it != emitters_.end();)
        it = it->second.owner.expired() ? emitters_.erase(it) : std::next(it);
}

void Renderer::DrawParticles(Scene& /*scene*/, const LensView& view) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    lineProgram_.Use();
    lineProgram_.Set("uViewProj", view.viewProjection);
    lineProgram_.Set("uFogColor", lighting_.horizon);
    lineProgram_.Set("uFogDensity", lighting_.fogDensity);
    lineProgram_.Set("uEye", ToGlm(view.eye));
    for (auto& [key, e] : emitters_) {
        auto owner = e.owner.lock();
        // The map key is a raw pointer, so it is used only after the lock has shown that the
        // emitter still exists. The lock also holds it until the drawing is done.
        if (!owner || !owner->IsAlive() || !InMask(view.mask, owner->entity().layer())) continue;
        const auto* pe = static_cast<const ParticleEmitter*>(key);
        Vec3 origin = pe->transform().position();
        // Each particle is a line trailing against the velocity: falling at (0, -8, 0) with size
        // 0.5, it reaches from its position to 0.5 above it.
        Vec3 streak = pe->velocity.Normalized() * pe->size;
        lineVertices_.clear();
        for (const auto& p : e.sim.particles()) {
            Vec3 a = origin + p.offset, b = a - streak;
            lineVertices_.insert(lineVertices_.end(), {a.x, a.y, a.z, b.x, b.y, b.z});
        }
        if (lineVertices_.empty()) continue;
        lineProgram_.Set("uColor", glm::vec4(pe->color.r, pe->color.g, pe->color.b, pe->color.a));
        glBindVertexArray(lineVao_);
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(lineVertices_.size() * sizeof(float)), lineVertices_.data(),
                     GL_STREAM_DRAW);
        // Three floats make a vertex and two vertices a line, so 10 particles are 60 floats, 20
        // vertices and 10 lines.
        glDrawArrays(GL_LINES, 0, GLsizei(lineVertices_.size() / 3));
        glBindVertexArray(0);
        ++stats_.drawCalls;
        stats_.particles += int(e.sim.particles().size());
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Expects the target to be bound with its viewport set, and clears it. Opaque things come first,
// so that the transparent meshes at the end can be tested against their depth and blended over
// their colour.
void Renderer::DrawLens(const Lens& lens, const LensView& view, float time) {
    // A lens drawing into a texture (the minimap) keeps its own clear colour.
    bool sceneSky = lighting_.zenithOverride && lens.targetTexture.empty();
    lighting_.zenith = sceneSky ? lighting_.zenithColor : ToGlm(lens.clearColor);
    glClearColor(lighting_.zenith.r, lighting_.zenith.g, lighting_.zenith.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    BeginPass(FramePass::Sky);
    DrawSky(view);
    BeginPass(FramePass::Terrain);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, lighting_.shadowsOn ? shadowMap_.texture() : 0);

    LitPrograms& lit = FrameLit();
    ApplyLighting(lit.terrain, view);
    glDisable(GL_CULL_FACE);
    for (const auto& t : terrains_) {
        if (!t.surface || !InMask(view.mask, t.layer)) continue;
        auto it = terrainMeshes_.find(t.key);
        if (it == terrainMeshes_.end()) continue;
        lit.terrain.Set("uBasemapDistance", t.settings.basemapDistance);
        TerrainLodSettings lod{t.settings.heightmapPixelError, t.settings.heightmapMaximumLOD};
        it->second->Draw(view.frustum, view.lod, lod, stats_);
    }
    glEnable(GL_CULL_FACE);

    BeginPass(FramePass::Meshes);
    ApplyLighting(lit.mesh, view);
    lit.mesh.Set("uLit", 1);
    lit.mesh.Set("uSway", 0.0f);
    lit.mesh.Set("uTime", time);
    DrawMeshes(view, false, lit.mesh);
    BeginPass(FramePass::Vegetation);
    ApplyLighting(lit.billboard, view);
    // The feature set may differ from the last frame's, so the vegetation renderer is given the
    // current programs before it draws.
    vegetation_->UsePrograms(lit.mesh, lit.billboard);
    for (const auto& t : terrains_)
        if (InMask(view.mask, t.layer)) vegetation_->Draw(t, &lens, time, stats_);

    BeginPass(FramePass::Transparent);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still hidden by nearer opaque ones, but do not write depth and so
    // do not cut each other out.
    glDepthMask(GL_FALSE);
    // The vegetation pass shares this program and may leave another one in use or a sway set, so
    // both are set again. The lighting uniforms from above still hold.
    lit.mesh.Use();
    lit.mesh.Set("uSway", 0.0f);
    DrawMeshes(view, true, lit.mesh);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::Render(Scene& scene) {
    stats_ = FrameStats{};
    pass_ = FramePass::Count;
    BeginPass(FramePass::Setup);
    Engine& engine = scene.engine();
    Vec2 screen = engine.input().screenSize();
    int width = std::max(int(screen.x), 1), height = std::max(int(screen.y), 1);
    float time = float(engine.time().time);
    quality_ = RenderQuality::ForLevel(engine.qualityLevel());
    if (!shadowMapSizeFixed_) shadowMapSize_ = quality_.shadowMapSize;
    // The window's lenses draw fewer pixels at the low levels, into a target scaled up at the end.
    float scale = std::clamp(quality_.renderScale, 0.25f, 1.0f);
    // A 1280 by 720 window at scale 0.67 draws 858 by 482 pixels. At least one pixel per side
    // remains, however small the window.
    int sceneWidth = std::max(1, int(std::lround(float(width) * scale)));
    int sceneHeight = std::max(1, int(std::lround(float(height) * scale)));
    // At full scale no extra target is created. If the driver refuses one, the frame is drawn at
    // window size instead.
    bool scaled = (sceneWidth < width || sceneHeight < height) &&
                  sceneTarget_.Ensure(RenderTarget::Kind::Color, sceneWidth, sceneHeight);
    if (!scaled) sceneWidth = width, sceneHeight = height;
    stats_.renderScale = scaled ? float(sceneHeight) / float(height) : 1.0f;

    Gather(scene);
    // Gather refills terrains_ every frame, so this factor is applied once to the frame's copy and
    // does not build up.
    for (auto& t : terrains_) t.settings.detailObjectDensity *= Clamp01(quality_.grassDensity);
    std::vector<Lens*> lenses = scene.FindObjectsOfType<Lens>();
    // A stable sort keeps lenses of equal depth in the order they were found, so their drawing
    // order does not change between frames.
    std::stable_sort(lenses.begin(), lenses.end(),
                     [](const Lens* a, const Lens* b) { return a->depth < b->depth; });
    const Lens* mainLens = Lens::Main(scene);
    std::vector<LensView> views;
    for (const Lens* l : lenses) {
        bool toTexture = !l->targetTexture.empty();
        views.push_back(MakeView(*l, toTexture ? kTargetTextureSize : sceneWidth,
                                 toTexture ? kTargetTextureSize : sceneHeight));
    }
    const LensView* mainView = nullptr;
    // Points into views, which must not grow from here on. It stays null when the main lens is not
    // among the lenses found.
    for (size_t i = 0; i < lenses.size(); ++i)
        if (lenses[i] == mainLens) mainView = &views[i];
    GatherLights(scene, mainView);
    // Has to follow GatherLights, which sets the flag from the sun alone.
    if (!quality_.shadows) lighting_.shadowsOn = false;
    // Vegetation is prepared for every lens before the shadow pass, which already draws its
    // casters.
    for (size_t i = 0; i < lenses.size(); ++i)
        for (const auto& t : terrains_)
            if (InMask(views[i].mask, t.layer)) vegetation_->Prepare(t, lenses[i], views[i]);
    StepParticles(scene, engine.time().deltaTime);
    BeginPass(FramePass::Shadows);
    if (mainView) ShadowPass(*mainView, mainLens);

    bool drewWindow = false;
    for (size_t i = 0; i < lenses.size(); ++i) {
        const Lens& l = *lenses[i];
        if (l.targetTexture.empty()) {
            if (scaled) {
                sceneTarget_.Bind();
            } else {
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glViewport(0, 0, width, height);
            }
            drewWindow = true;
        } else {
            auto& target = targets_[l.targetTexture];
            if (!target) target = std::make_unique<RenderTarget>();
            // A refused target skips just this lens; the others are still drawn.
            if (!target->Ensure(RenderTarget::Kind::Color, kTargetTextureSize, kTargetTextureSize)) continue;
            target->Bind();
        }
        DrawLens(l, views[i], time);
        BeginPass(FramePass::Particles);
        if (l.targetTexture.empty()) DrawParticles(scene, views[i]);
        ++stats_.lenses;
    }
    BeginPass(FramePass::Upscale);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // Without a window lens the scaled target got no picture this frame, so it is not copied.
    if (scaled && drewWindow) {
        // A textured triangle over the window: the software rasteriser fills it faster than it blits.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        upscaleProgram_.Use();
        upscaleProgram_.Set("uScene", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneTarget_.texture());
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        ++stats_.drawCalls;
    }
    if (lenses.empty()) {
        // Nothing to look through: a plain dark frame rather than whatever was left in the buffer.
        glClearColor(0.08f, 0.09f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    vegetation_->EndFrame();
    // Closes the last pass, so that its time is counted too.
    BeginPass(FramePass::Count);
}

}  // namespace th
