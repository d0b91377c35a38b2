// What is TruckCam's own: its defaults and field table, the 45-degree lens and the pixel divisor 3500.

#include <string>
#include <vector>

#include "RigFixture.h"
#include "engine/ui/PointerEventData.h"

using namespace th;
using namespace th::test;

namespace {

// One expected row: the field's name, whether its sceneSettable flag must be true, and the Json
// its getter must return on a newly created object.
struct FieldRow {
    const char* name;
    bool scene;
    Json value;
};

// Every field of the rig, in declaration order, with its constructor default and whether scene files
// may set it. The second rig differs only in TPSDistance and TPSHeight.
std::vector<FieldRow> RigFieldTable(float distance, float height, bool chaseIsSetting) {
    // Vectors compare as three numbers and rotations as four with w last, so the identity rotation
    // is 0, 0, 0, 1.
    const Json zero = Json::array({0, 0, 0});
    const Json identity = Json::array({0, 0, 0, 1});
    return {
        {"isRendering", true, true},
        {"playerCar", true, nullptr},
        {"playerRigid", false, nullptr},
        {"playerSpeed", false, 0},
        {"playerVelocity", false, zero},
        {"thisCam", true, nullptr},
        {"pivot", true, nullptr},
        {"cameraMode", true, 0},
        {"lastCameraMode", true, 0},
        {"useTopCameraMode", true, false},
        {"useHoodCameraMode", true, true},
        {"useOrbitInTPSCameraMode", true, true},
        {"useOrbitInHoodCameraMode", true, true},
        {"useWheelCameraMode", true, true},
        {"useFixedCameraMode", true, true},
        {"useCinematicCameraMode", true, true},
        {"useOrthoForTopCamera", true, false},
        {"useOcclusion", true, true},
        {"occlusionLayerMask", true, 0xFFFFFFFFu},
        {"useAutoChangeCamera", true, false},
        {"autoChangeCameraTimer", false, 0},
        {"topCameraAngle", true, Json::array({45, 45, 0})},
        {"distanceOffset", false, 0},
        {"maximumZDistanceOffset", true, 10},
        {"topCameraDistance", true, 100},
        {"targetPosition", false, zero},
        {"direction", false, 1},
        {"lastDirection", false, 1},
        {"TPSDistance", chaseIsSetting, distance},
        {"TPSHeight", chaseIsSetting, height},
        {"TPSHeightDamping", true, 10},
        {"TPSRotationDamping", true, 5},
        {"TPSTiltMaximum", true, 15},
        {"TPSTiltMultiplier", true, 2},
        {"TPSTiltAngle", false, 0},
        {"TPSYawAngle", true, 0},
        {"TPSPitchAngle", true, 7},
        {"TPSOffsetX", true, 0},
        {"TPSOffsetY", true, 0.5},
        {"TPSAutoFocus", true, true},
        {"TPSAutoReverse", true, true},
        {"TPSCollision", true, true},
        {"TPSOffset", true, Json::array({0, 0, 0.25})},
        {"TPSStartRotation", true, zero},
        {"targetFieldOfView", false, 60},
        {"TPSMinimumFOV", true, 50},
        {"TPSMaximumFOV", true, 70},
        {"hoodCameraFOV", true, 60},
        {"wheelCameraFOV", true, 60},
        {"minimumOrtSize", true, 10},
        {"maximumOrtSize", true, 20},
        {"cameraSwitchCount", false, 0},
        {"collisionVector", false, zero},
        {"collisionPos", false, zero},
        {"collisionRot", false, identity},
        {"orbitRotation", false, identity},
        {"orbitX", false, 0},
        {"orbitY", false, 0},
        {"minOrbitY", true, -20},
        {"maxOrbitY", true, 80},
        {"orbitXSpeed", true, 500},
        {"orbitYSpeed", true, 500},
        {"orbitSmooth", true, 10},
        {"orbitReset", true, false},
        {"orbitResetTimer", false, 0},
        {"oldOrbitX", false, 0},
        {"oldOrbitY", true, 0},
        {"currentRotation", false, identity},
        {"wantedRotation", false, identity},
        {"currentHeight", false, 0},
        {"wantedHeight", false, 0},
    };
}

// Creates an object through the type's own factory and compares row i with field i. Order
// therefore matters as much as content: adding, removing or moving a field in the class needs the
// same change in the table.
void ExpectFieldTable(const TypeInfo& type, const std::vector<FieldRow>& rows) {
    auto fresh = type.create();
    // This has to stop the function, not just record a failure, because the loop counts rows and
    // would index past the end of type.fields if the type had fewer.
    ASSERT_EQ(type.fields.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const FieldInfo& f = type.fields[i];
        EXPECT_EQ(f.name, rows[i].name) << "field " << i;
        EXPECT_EQ(f.sceneSettable, rows[i].scene) << f.name;
        EXPECT_EQ(f.get(*fresh), rows[i].value) << f.name;
    }
}

using TruckCamTest = RigFixture<TruckCam>;

TEST_F(TruckCamTest, FieldsAndDefaults) {
    // The last argument is the scene flag for TPSDistance and TPSHeight, so on this rig both must
    // be closed to scene files.
    ExpectFieldTable(engine->types().Get<TruckCam>(), RigFieldTable(12, 6, false));
}

TEST_F(TruckCamTest, SecondRigHasTheSameFieldsWithACloserChaseThatScenesMaySet) {
    // Here the same two rows expect 6 and 2 and an open scene flag; the other rows are shared, so
    // a default changed in one rig alone fails one of the two tests.
    ExpectFieldTable(engine->types().Get<Halvor_Camera2>(), RigFieldTable(6, 2, true));
}

TEST_F(TruckCamTest, ScenesCannotSetTheChaseDistance) {
    // A second engine takes the failing load, which leaves the fixture's own engine and scene out
    // of it.
    auto fresh = MakeCameraEngine();
    EXPECT_THROW(fresh->LoadSceneFileNow(CameraDataDir() + "/scenes/truckcam_distance.json", 1), DataError);
}

TEST_F(TruckCamTest, LensHeldAt45DegreesEveryFrameWithTheTarget) {
    // Starts away from 45 so that the check after the first frame can tell an untouched lens from
    // one already being held.
    lens->fieldOfView = 60;
    Frames(1);  // the first update only takes the target
    EXPECT_FLOAT_EQ(lens->fieldOfView, 60);
    body->SetVelocity({0, 0, 60});
    // The switch to the top camera at 30, the return to mode 0 at 60 and the impact at 70 each
    // come just before a frame, and the lens is read right after it. The value must therefore hold
    // in the very frame of the change, not settle back later.
    for (int i = 0; i < 120; ++i) {
        if (i == 30) rig->ChangeCamera(5);
        if (i == 60) rig->ChangeCamera(0);
        if (i == 70) rig->Collision(Impact({30, 0, 0}, {1, 0, 0}));
        Frames(1);
        ASSERT_FLOAT_EQ(lens->fieldOfView, 45) << "frame " << i;
    }
    EXPECT_GT(rig->targetFieldOfView, 50);  // the request is there; this rig does not follow it
}

// At speed 500 a pixel is worth 500 / 3500 = 1/7 degree, so 35 pixels turn the orbit by 5.
// Vertical drags count the other way, which makes 35 up give -5, and every drag adds to the angle
// already there.
TEST_F(TruckCamTest, PointerDragsTurnTheOrbitBy500Over3500DegreesPerPixel) {
    Frames(1);
    PointerEventData right;
    right.delta = {35, 0};
    rig->OnDrag(right);
    EXPECT_FLOAT_EQ(rig->orbitX, 5);
    PointerEventData up;
    up.delta = {0, 35};
    rig->OnDrag(up);
    EXPECT_FLOAT_EQ(rig->orbitY, -5);
    PointerEventData ten;
    ten.delta = {10, 0};
    rig->OnDrag(ten);
    EXPECT_NEAR(rig->orbitX, 5 + 10.0f / 7, 1e-5f);
    // Set to a nonzero value so that the zero checked below proves the drag cleared it.
    rig->orbitResetTimer = 1;
    // The overload taking two numbers does not use the pixel divisor: 1 adds 50 degrees to orbitX,
    // and the -0.1 below adds 5 to orbitY, bringing it from -5 back to 0.
    rig->OnDrag(1, 0);
    EXPECT_NEAR(rig->orbitX, 5 + 10.0f / 7 + 50, 1e-4f);
    EXPECT_FLOAT_EQ(rig->orbitResetTimer, 0);
    rig->OnDrag(0, -0.1f);
    EXPECT_NEAR(rig->orbitY, 0, 1e-5f);
}

TEST_F(TruckCamTest, OperationsAreReachableByName) {
    const TypeInfo& type = engine->types().Get<TruckCam>();
    // ChangeCamera is found in two forms. Asking for an Int argument gives the one that jumps to a
    // mode, here 5 for TOP; asking without a kind gives the one that steps onward, after which the
    // switch counter stands at 1.
    const OperationInfo* toTop = type.FindOperation("ChangeCamera", ArgKind::Int);
    ASSERT_NE(toTop, nullptr);
    toTop->call(*rig, 5);
    EXPECT_EQ(rig->cameraMode, TruckCam::CameraMode::TOP);
    const OperationInfo* advance = type.FindOperation("ChangeCamera");
    ASSERT_NE(advance, nullptr);
    advance->call(*rig, Json());
    EXPECT_EQ(rig->cameraSwitchCount, 1);
    type.FindOperation("ToggleCamera")->call(*rig, false);
    EXPECT_FALSE(rig->isRendering);
    ASSERT_NE(type.FindOperation("RemoveTarget"), nullptr);
}

}  // namespace
