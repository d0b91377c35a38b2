/*
 * Draws the trees and grass of terrains, for each lens from lists of instances. Prepare must come
 * first: it picks the visible trees through the terrain's cells and TreeLod, gathers grass around
 * the eye and fills the lists that Draw and DrawShadowCasters submit. Tree cells are shared by the
 * lenses of a terrain, while the lists belong to one terrain and lens. EndFrame then discards
 * whatever was not prepared since its last call.
 */
#include "engine/render/VegetationRenderer.h"

#include <algorithm>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

namespace th {

namespace {

// One size in pixels for every kind of tree: the projection in ImpostorFor stretches the tree to
// fill the image, and the billboard's matrix scales by the same width and height.
constexpr int kImpostorWidth = 128;
constexpr int kImpostorHeight = 256;
// Sideways sway in metres per metre of height.
constexpr float kTreeSway = 0.008f;
constexpr float kGrassSway = 0.12f;

MeshInstance Instance(const glm::mat4& m, const Color& tint, float opacity) {
    MeshInstance i;
    std::memcpy(i.model, &m[0][0], sizeof(i.model));
    i.tint[0] = tint.r;
    i.tint[1] = tint.g;
    i.tint[2] = tint.b;
    i.tint[3] = 1;
    i.params[0] = opacity;
    i.params[1] = 0;
    i.params[2] = i.params[3] = 0;
    return i;
}

// The terrain's instancing switch decides how a list goes out.
void Submit(GpuMesh& mesh, const std::vector<MeshInstance>& list, bool instanced, FrameStats& stats) {
    if (instanced)
        mesh.Draw(list.data(), list.size(), stats);
    else
        mesh.DrawEach(list.data(), list.size(), stats);
}

}  // namespace

// The mesh and billboard programs are kept as pointers so that UsePrograms can swap them; the
// depth program stays the same. All of them are only borrowed and must outlive the renderer.
VegetationRenderer::VegetationRenderer(MeshCache& meshes, GlProgram& meshProgram, GlProgram& billboardProgram,
                                       GlProgram& depthProgram)
    : meshes_(meshes),
      meshProgram_(&meshProgram),
      billboardProgram_(&billboardProgram),
      depthProgram_(depthProgram) {}

// Renders a tree's side view once per mesh name and keeps it. A failed target is cached too,
// without a picture, and is not tried again. Each impostor lives behind a unique_ptr, so the
// returned reference survives growth of the map.
VegetationRenderer::Impostor& VegetationRenderer::ImpostorFor(const std::string& mesh) {
    auto it = impostors_.find(mesh);
    if (it != impostors_.end()) return *it->second;
    auto imp = std::make_unique<Impostor>();
    MeshCache::Entry& e = meshes_.Get(mesh);
    const MeshData& d = e.data;
    imp->width = std::max(d.boundsMax.x - d.boundsMin.x, d.boundsMax.z - d.boundsMin.z);
    // Height is measured from the foot at y = 0, not from the lowest vertex; the minimum keeps the
    // projection from collapsing for a flat mesh.
    imp->height = std::max(d.boundsMax.y, 0.1f);
    if (imp->target.Ensure(RenderTarget::Kind::Color, kImpostorWidth, kImpostorHeight)) {
        // This can run in the middle of a frame, so the caller's framebuffer and viewport are
        // saved here and put back below.
        GLint previous = 0, viewport[4];
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glGetIntegerv(GL_VIEWPORT, viewport);
        imp->target.Bind();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        // Seen from the side, the quad spanning the tree's width and its height above the foot.
        glm::mat4 proj = glm::orthoLH_NO(-imp->width / 2, imp->width / 2, 0.0f, imp->height, 0.1f, 200.0f);
        // From 100 m in front of the foot, the depth range 0.1 to 200 covers about 100 m on either
        // side of it.
        glm::mat4 view = ViewMatrix({0, 0, -100}, Quat::Identity());
        meshProgram_->Use();
        meshProgram_->Set("uViewProj", proj * view);
        meshProgram_->Set("uLit", 0);
        meshProgram_->Set("uSway", 0.0f);
        meshProgram_->Set("uDitherInvert", 0);
        MeshInstance one = Instance(glm::mat4(1.0f), Color::White(), 1);
        FrameStats ignored;
        e.gpu.Draw(&one, 1, ignored);
        // The program is shared with Draw, which sets neither uLit nor uViewProj. uLit is restored
        // here; uViewProj still holds the impostor's projection, so the caller has to set it after
        // Prepare.
        meshProgram_->Set("uLit", 1);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    return *impostors_.emplace(mesh, std::move(imp)).first->second;
}

// Returns the terrain's tree cells, rebuilding them only when the list, its length, its version or
// the prototypes differ from those last seen. A change made in place to a tree shows only through
// treesVersion. `t.trees` must not be null; Prepare checks that.
VegetationRenderer::Forest& VegetationRenderer::ForestFor(const TerrainDrawSource& t,
                                                          const std::vector<const MeshCache::Entry*>& kinds) {
    Forest& f = forests_[t.key];
    f.used = true;
    if (f.trees == t.trees && f.count == t.trees->size() && f.version == t.treesVersion &&
        f.prototypes == t.treePrototypes)
        return f;
    f.trees = t.trees;
    f.count = t.trees->size();
    f.version = t.treesVersion;
    f.prototypes = t.treePrototypes;
    // Trees of a kind the terrain does not have are never drawn, so they are left out of the cells.
    std::vector<TreeCells::Tree> list;
    list.reserve(f.count);
    for (uint32_t i = 0; i < f.count; ++i) {
        const TreeInstanceData& tr = (*t.trees)[i];
        if (tr.prototype < 0 || size_t(tr.prototype) >= kinds.size()) continue;
        const MeshCache::Entry& e = *kinds[size_t(tr.prototype)];
        // The last value is the place in the terrain's full list, so it stays right although some
        // trees were left out. The radius takes the larger scale: a radius of 4 with widthScale
        // 1.5 and heightScale 1 becomes 6.
        list.push_back({tr.position, ToGlm(tr.position + e.centre * tr.heightScale),
                        e.radius * std::max(tr.widthScale, tr.heightScale), i});
    }
    f.cells.Build(list);
    return f;
}

// Refills the lists of one terrain and lens. They are emptied before the first early return, so
// with foliage switched off Draw finds the entry but submits nothing. The tufts are left alone at
// this point because they are reused from frame to frame.
void VegetationRenderer::Prepare(const TerrainDrawSource& t, const void* lens, const LensView& view) {
    Lists& L = lists_[{t.key, lens}];
    L.used = true;
    size_t protos = t.treePrototypes.size();
    L.full.resize(protos);
    L.billboard.resize(protos);
    for (auto& v : L.full) v.clear();
    for (auto& v : L.billboard) v.clear();
    L.grass.clear();
    L.treesFull = L.treesBillboard = L.crossFading = L.treesExamined = 0;
    const TerrainDrawSettings& s = t.settings;
    if (!s.drawTreesAndFoliage) return;

    if (t.trees && protos > 0) {
        const auto& trees = *t.trees;
        // These pointers are held while further meshes are fetched, so the cache must not move its
        // entries.
        std::vector<const MeshCache::Entry*> entries(protos);
        for (size_t p = 0; p < protos; ++p) entries[p] = &meshes_.Get(t.treePrototypes[p]);
        TreeLodSettings ts{s.treeDistance, s.treeBillboardDistance, s.treeCrossFadeLength,
                           s.treeMaximumFullLODCount};
        if (view.orthographic) {
            // A map seen from above has no use for billboards: the nearest trees are drawn whole.
            ts.billboardDistance = ts.treeDistance;
            ts.crossFadeLength = 0;
        }
        // In an orthographic view no cell may go out whole as billboards, so that each seen tree
        // reaches Bucket and competes for the full-detail budget.
        ForestFor(t, entries)
            .cells.Gather(view.frustum, view.eye, ts.treeDistance, ts.billboardDistance, !view.orthographic,
                          L.seen);
        // No visibility flags are needed, as Gather has already left out the trees outside the
        // frustum.
        TreeLod::Bucket(L.seen.feet, nullptr, view.eye, ts, L.lod);
        for (const auto& d : L.lod.full) {
            // Bucket's index counts within seen.feet, and seen.trees turns it into a place in the
            // terrain's list. The entries of seen.billboards are such places already, so they skip
            // this step below.
            const auto& tr = trees[L.seen.trees[d.index]];
            glm::mat4 m = PoseMatrix(tr.position, Quat::Euler(0, tr.rotation, 0),
                                     {tr.widthScale, tr.heightScale, tr.widthScale});
            L.full[size_t(tr.prototype)].push_back(Instance(m, tr.tint, d.opacity));
        }
        auto billboard = [&](uint32_t index, float opacity) {
            const auto& tr = trees[index];
            Impostor& imp = ImpostorFor(t.treePrototypes[size_t(tr.prototype)]);
            glm::mat4 m(1.0f);
            // Only scale and position go into the matrix; the tree's own rotation is not used for
            // its billboard.
            m[0][0] = imp.width * tr.widthScale;
            m[1][1] = imp.height * tr.heightScale;
            m[3] = glm::vec4(ToGlm(tr.position), 1.0f);
            L.billboard[size_t(tr.prototype)].push_back(Instance(m, tr.tint, opacity));
        };
        // In an orthographic view, trees past the budget are dropped here: of 80 in range with a
        // maximum of 50, the nearest 50 are drawn.
        if (!view.orthographic) {
            for (const auto& d : L.lod.billboards) billboard(L.seen.trees[d.index], d.opacity);
            for (uint32_t index : L.seen.billboards) billboard(index, 1);
        }
        L.treesFull = int(L.lod.full.size());
        L.treesBillboard = view.orthographic ? 0 : int(L.lod.billboards.size() + L.seen.billboards.size());
        L.crossFading = view.orthographic ? 0 : L.lod.crossFading;
        L.treesExamined = L.seen.treesExamined;
    }

    if (t.surface && !view.orthographic && s.detailObjectDistance > 0 && s.detailObjectDensity > 0) {
        // Gather again only when the lens moved a metre or the distance, density or ground changed.
        if ((L.grassEye - view.eye).SqrMagnitude() > 1.0f || L.grassDistance != s.detailObjectDistance ||
            L.grassDensity != s.detailObjectDensity || L.grassVersion != t.surface->version) {
            GrassField::Collect(*t.surface, view.eye, s.detailObjectDistance, s.detailObjectDensity, L.tufts);
            // Remembers where the tufts were gathered, not where the lens was last frame, so slow
            // movement adds up: at 0.3 m a frame in one direction, the fourth frame gathers again.
            L.grassEye = view.eye;
            L.grassDistance = s.detailObjectDistance;
            L.grassDensity = s.detailObjectDensity;
            L.grassVersion = t.surface->version;
        }
        L.grass.reserve(L.tufts.size());
        for (const auto& g : L.tufts) {
            // Tufts are gathered by distance alone, so the view test runs every frame, even when
            // the gathered set is reused.
            if (!view.frustum.SphereVisible(ToGlm(g.position), 0.6f * g.scale)) continue;
            glm::mat4 m = PoseMatrix(g.position, Quat::Euler(0, g.yaw, 0), {g.scale, g.scale, g.scale});
            L.grass.push_back(Instance(m, {g.shade, g.shade, g.shade}, 1));
        }
    } else {
        L.tufts.clear();
        // No distance that passes the test above equals -1, so the next frame with grass is sure
        // to gather again.
        L.grassDistance = -1;
    }
}

// Needs a Prepare for the same terrain and lens since the lists were last dropped, and does
// nothing without one. The prototypes must be the same as then, because the lists are matched to
// them by position.
void VegetationRenderer::Draw(const TerrainDrawSource& t, const void* lens, float time, FrameStats& stats) {
    auto it = lists_.find({t.key, lens});
    if (it == lists_.end()) return;
    Lists& L = it->second;
    meshProgram_->Use();
    meshProgram_->Set("uTime", time);
    meshProgram_->Set("uDitherInvert", 0);
    meshProgram_->Set("uSway", kTreeSway);
    const bool instanced = t.settings.drawInstanced;
    for (size_t p = 0; p < L.full.size(); ++p)
        if (!L.full[p].empty()) Submit(meshes_.Get(t.treePrototypes[p]).gpu, L.full[p], instanced, stats);
    // Grass and billboards are drawn with both faces showing.
    glDisable(GL_CULL_FACE);
    if (!L.grass.empty()) {
        meshProgram_->Set("uSway", kGrassSway);
        Submit(meshes_.Get("grass").gpu, L.grass, instanced, stats);
    }
    // The mesh program is shared, so later users of it must not inherit the sway.
    meshProgram_->Set("uSway", 0.0f);
    bool anyBillboard = false;
    for (const auto& b : L.billboard) anyBillboard = anyBillboard || !b.empty();
    if (anyBillboard) {
        billboardProgram_->Use();
        billboardProgram_->Set("uTime", time);
        // Meshes were drawn with 0, so the two images of a cross-fading tree get different dither
        // settings.
        billboardProgram_->Set("uDitherInvert", 1);
        billboardProgram_->Set("uSway", kTreeSway);
        billboardProgram_->Set("uImpostor", 1);
        glActiveTexture(GL_TEXTURE1);
        for (size_t p = 0; p < L.billboard.size(); ++p) {
            if (L.billboard[p].empty()) continue;
            // Only a lookup, since Prepare made the impostor when it added the billboard.
            // Rendering one here would switch to the mesh program in the middle of this loop.
            glBindTexture(GL_TEXTURE_2D, ImpostorFor(t.treePrototypes[p]).target.texture());
            Submit(meshes_.Get("billboard").gpu, L.billboard[p], instanced, stats);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    // Culling is switched on whatever it was before, so callers should expect it enabled after
    // Draw.
    glEnable(GL_CULL_FACE);
    // Added on every call, so drawing the same lists twice counts them twice.
    stats.treesFull += L.treesFull;
    stats.treesBillboard += L.treesBillboard;
    stats.treesCrossFading += L.crossFading;
    stats.grassTufts += int(L.grass.size());
    stats.treesExamined += L.treesExamined;
}

// Submits only the full trees from Prepare's lists: billboards and grass cast no shadow. Sway is
// set to 0, so shadows stay still while the trees move.
void VegetationRenderer::DrawShadowCasters(const TerrainDrawSource& t, const void* lens, FrameStats& stats) {
    auto it = lists_.find({t.key, lens});
    if (it == lists_.end()) return;
    depthProgram_.Use();
    depthProgram_.Set("uSway", 0.0f);
    for (size_t p = 0; p < it->second.full.size(); ++p) {
        const auto& v = it->second.full[p];
        if (!v.empty()) Submit(meshes_.Get(t.treePrototypes[p]).gpu, v, t.settings.drawInstanced, stats);
    }
}

// Takes effect from the next draw or impostor rendering; impostors already made are kept. The new
// programs are borrowed like the first ones.
void VegetationRenderer::UsePrograms(GlProgram& meshProgram, GlProgram& billboardProgram) {
    meshProgram_ = &meshProgram;
    billboardProgram_ = &billboardProgram;
}

// Call once per frame, after the last Draw and DrawShadowCasters, since erased lists draw nothing.
// An entry survives if it was used since the previous call, and its mark is then cleared for the
// next round. A lens that skips a frame loses its gathered grass; a terrain with foliage off keeps
// its lists but loses its tree cells, which are rebuilt when foliage returns.
void VegetationRenderer::EndFrame() {
    for (auto it = forests_.begin(); it != forests_.end();) {
        if (!it->second.used) {
            it = forests_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
    for (auto it = lists_.begin(); it != lists_.end();) {
        if (!it->second.used) {
            it = lists_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

}  // namespace th
