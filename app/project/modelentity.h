// A model entity: an engine entity that loads one model once and remembers its size.
//
// The location scene and each of its actors are model entities. Load keeps the first model it
// is given (a second Load is a no-op), measures the model (the largest side of its box) and puts
// the entity at the origin; unless the project is playing, the model's animation is left paused
// so the song clock poses it.
#pragma once

#include "engine/core/ozmentity.h"

class ModelEntity : public ozmEntity {
public:
    ModelEntity() = default;
    ~ModelEntity() override = default;

    // The entity update (the argument is passed over).
    virtual bool UpdateAt(void* arg);
    // True when a model is set already; false when the model does not load.
    virtual bool Load(const char* name);
    virtual void Clear() {}

    float modelExtent = 0.0f;

    // Whether the project is playing; models loaded while it plays keep running.
    static inline bool projectRunning = false;
};
