// Stands in for the song select until GameSelect.cpp registers it (SceneFactory.h): changeState(2)
// keeps the current scene, and the select has nothing to do in the background.
#include "SceneFactory.h"

const SceneRegistration scene_registry::kSelect{nullptr, nullptr, nullptr};
