#pragma once
// Test hook of the least character-sprite form: which world record a sprite carries (the
// real sprites keep it in their data word 4).

struct SceneObject;
struct WorldCharacter;

void Shape_StandinAttachOwner(SceneObject* sprite, WorldCharacter* record);
