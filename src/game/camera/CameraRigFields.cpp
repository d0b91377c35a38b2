/*
 * Describes the data shared by the two vehicle camera rigs to the type registry, each member under
 * its own name. A rig passes in the builder for its own type, and RegisterFields adds the entries
 * to it in one pass, choosing the kind of the two chase values by a flag. The template body stays
 * in this source file, and the instantiations at its end supply it to both rigs.
 */
#include "game/camera/CameraRigFields.h"

#include "engine/physics/Rigidbody.h"
#include "engine/render/Lens.h"
#include "game/camera/Halvor_Camera2.h"
#include "game/camera/TruckCam.h"

namespace th {

// Rig must derive from CameraRigFields<Rig>, because expressions such as &Rig::pivot name
// inherited members. Their type is a pointer to a member of the base table, not of Rig, and the
// builder has to accept that.
template <class Rig>
void CameraRigFields<Rig>::RegisterFields(TypeBuilder<Rig>& type, bool chaseIsSetting) {
    // Field marks a value that a scene may set, State one that the rig works out while running:
    // playerCar is a Field, while playerRigid, fetched from that truck, is State. Names do not
    // tell the kind, since oldOrbitX is State and oldOrbitY a Field, so check the header before
    // changing an entry.
    type.Field("isRendering", &Rig::isRendering)
        .Field("playerCar", &Rig::playerCar)
        .State("playerRigid", &Rig::playerRigid)
        .State("playerSpeed", &Rig::playerSpeed)
        .State("playerVelocity", &Rig::playerVelocity)
        .Field("thisCam", &Rig::thisCam)
        .Field("pivot", &Rig::pivot)
        .Field("cameraMode", &Rig::cameraMode)
        .Field("lastCameraMode", &Rig::lastCameraMode)
        .Field("useTopCameraMode", &Rig::useTopCameraMode)
        .Field("useHoodCameraMode", &Rig::useHoodCameraMode)
        .Field("useOrbitInTPSCameraMode", &Rig::useOrbitInTPSCameraMode)
        .Field("useOrbitInHoodCameraMode", &Rig::useOrbitInHoodCameraMode)
        .Field("useWheelCameraMode", &Rig::useWheelCameraMode)
        .Field("useFixedCameraMode", &Rig::useFixedCameraMode)
        .Field("useCinematicCameraMode", &Rig::useCinematicCameraMode)
        .Field("useOrthoForTopCamera", &Rig::useOrthoForTopCamera)
        .Field("useOcclusion", &Rig::useOcclusion)
        .Field("occlusionLayerMask", &Rig::occlusionLayerMask)
        .Field("useAutoChangeCamera", &Rig::useAutoChangeCamera)
        .State("autoChangeCameraTimer", &Rig::autoChangeCameraTimer)
        .Field("topCameraAngle", &Rig::topCameraAngle)
        .State("distanceOffset", &Rig::distanceOffset)
        .Field("maximumZDistanceOffset", &Rig::maximumZDistanceOffset)
        .Field("topCameraDistance", &Rig::topCameraDistance)
        .State("targetPosition", &Rig::targetPosition)
        .State("direction", &Rig::direction)
        .State("lastDirection", &Rig::lastDirection);
    // The chain breaks here because the kind of these two entries depends on the rig, and adding
    // them at this point keeps the declaration order. TruckCam needs false, which still registers
    // its 12 m and 6 m, but as State; Halvor_Camera2 needs true, so that scenes can replace its 6
    // m and 2 m.
    if (chaseIsSetting)
        type.Field("TPSDistance", &Rig::TPSDistance).Field("TPSHeight", &Rig::TPSHeight);
    else
        type.State("TPSDistance", &Rig::TPSDistance).State("TPSHeight", &Rig::TPSHeight);
    // Continues on the same builder, so these entries join the same type after the chase values.
    type.Field("TPSHeightDamping", &Rig::TPSHeightDamping)
        .Field("TPSRotationDamping", &Rig::TPSRotationDamping)
        .Field("TPSTiltMaximum", &Rig::TPSTiltMaximum)
        .Field("TPSTiltMultiplier", &Rig::TPSTiltMultiplier)
        .State("TPSTiltAngle", &Rig::TPSTiltAngle)
        .Field("TPSYawAngle", &Rig::TPSYawAngle)
        .Field("TPSPitchAngle", &Rig::TPSPitchAngle)
        .Field("TPSOffsetX", &Rig::TPSOffsetX)
        .Field("TPSOffsetY", &Rig::TPSOffsetY)
        .Field("TPSAutoFocus", &Rig::TPSAutoFocus)
        .Field("TPSAutoReverse", &Rig::TPSAutoReverse)
        .Field("TPSCollision", &Rig::TPSCollision)
        .Field("TPSOffset", &Rig::TPSOffset)
        .Field("TPSStartRotation", &Rig::TPSStartRotation)
        .State("targetFieldOfView", &Rig::targetFieldOfView)
        .Field("TPSMinimumFOV", &Rig::TPSMinimumFOV)
        .Field("TPSMaximumFOV", &Rig::TPSMaximumFOV)
        .Field("hoodCameraFOV", &Rig::hoodCameraFOV)
        .Field("wheelCameraFOV", &Rig::wheelCameraFOV)
        .Field("minimumOrtSize", &Rig::minimumOrtSize)
        .Field("maximumOrtSize", &Rig::maximumOrtSize)
        .State("cameraSwitchCount", &Rig::cameraSwitchCount)
        .State("collisionVector", &Rig::collisionVector)
        .State("collisionPos", &Rig::collisionPos)
        .State("collisionRot", &Rig::collisionRot)
        .State("orbitRotation", &Rig::orbitRotation)
        .State("orbitX", &Rig::orbitX)
        .State("orbitY", &Rig::orbitY)
        .Field("minOrbitY", &Rig::minOrbitY)
        .Field("maxOrbitY", &Rig::maxOrbitY)
        .Field("orbitXSpeed", &Rig::orbitXSpeed)
        .Field("orbitYSpeed", &Rig::orbitYSpeed)
        .Field("orbitSmooth", &Rig::orbitSmooth)
        .Field("orbitReset", &Rig::orbitReset)
        .State("orbitResetTimer", &Rig::orbitResetTimer)
        .State("oldOrbitX", &Rig::oldOrbitX)
        .Field("oldOrbitY", &Rig::oldOrbitY)
        .State("currentRotation", &Rig::currentRotation)
        .State("wantedRotation", &Rig::wantedRotation)
        .State("currentHeight", &Rig::currentHeight)
        .State("wantedHeight", &Rig::wantedHeight);
}

// Other source files see just the declaration of RegisterFields, so a rig not named here would
// compile but fail to link. A further rig needs its own line, and its full header included above,
// since the body uses the rig's members.
template class CameraRigFields<TruckCam>;
// A separate instantiation gives this rig its own CameraMode type, so its cameraMode entry is not
// interchangeable with TruckCam's even though the values match.
template class CameraRigFields<Halvor_Camera2>;

}  // namespace th
