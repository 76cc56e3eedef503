// Stands in for the play scene until GamePlay.cpp registers it (SceneFactory.h): changeState(3) keeps
// the current scene, and without a play nothing happens in the background.
#include "SceneFactory.h"

const SceneRegistration scene_registry::kPlay{nullptr, nullptr, nullptr};
