#pragma once
// The camera brain: sits on the main camera's object and, each frame in the Cameras phase (after
// LateUpdate), makes the highest-priority enabled virtual camera live and carries the main
// camera's position, rotation and field of view to it.
//
// A change of live camera blends over DefaultBlend() seconds with an ease in and out, starting
// from the camera's pose in the frame of the change (progress 0 there). The camera being left
// keeps moving during the blend if it follows something; a change during a blend starts from
// wherever the blend had got to. The first live camera, and any change with a blend time of 0,
// is a cut. With no live camera the main camera stays where it is.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class VirtualCamera;

class CameraBrain : public Component {
 public:
  static constexpr float kDefaultBlendTime = 2.0f;

  float DefaultBlend() const { return _defaultBlend; }
  void SetDefaultBlend(float seconds) { _defaultBlend = seconds > 0.0f ? seconds : 0.0f; }
  /// Blend on the unscaled clock, so blends finish while the game is paused.
  bool IgnoreTimeScale() const { return _ignoreTimeScale; }
  void SetIgnoreTimeScale(bool ignore) { _ignoreTimeScale = ignore; }

  /// The live virtual camera, or null.
  VirtualCamera* ActiveVirtualCamera() const { return _live.Get(); }
  bool IsBlending() const { return _blending; }
  /// Eased progress of the running blend, 0 to 1 (1 when not blending).
  float BlendWeight() const;

  /// One frame of choosing and blending. The camera system calls it in the Cameras phase.
  void UpdateCamera(double delta);

  /// The ease of a blend: smooth start and end (3t^2 - 2t^3).
  static float BlendCurve(float t);

 protected:
  void Awake() override;

 private:
  struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
  };
  static VirtualCamera* ChooseLive();
  static Pose PoseOf(const VirtualCamera& camera);
  Pose CurrentPose() const;
  void Apply(const Pose& pose);

  float _defaultBlend = kDefaultBlendTime;
  bool _ignoreTimeScale = false;
  Handle<VirtualCamera> _live;
  bool _hadLive = false;
  bool _blending = false;
  Handle<VirtualCamera> _from;  // followed live during the blend; absent: use _fromPose
  Pose _fromPose;
  double _blendElapsed = 0.0;
  double _blendDuration = 0.0;
};

}  // namespace engine
