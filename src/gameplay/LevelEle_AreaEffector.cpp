// Particles are turned counter-clockwise by their start rotation, in degrees, and particles of
// a world-space system do not turn with their object, so the area's own rotation is what each
// new particle is given.
#include "gameplay/LevelEle_AreaEffector.h"

#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(LevelEle_AreaEffector);

void LevelEle_AreaEffector::Update() {
  if (ParticleSystem* p = particle.Get()) p->startRotation = transform().rotation();
}

void LevelEle_AreaEffector::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("particle", particle);
}

}  // namespace skewers
