// The orientation component an entity carries: a direction (the entity's up by default), the
// orientation matrix the entity computes from it each update, and a list of owned records
// that nothing fills yet.
#pragma once

#include "engine/core/ozmlinklist.h"
#include "engine/core/ozmmatrix.h"
#include "engine/core/ozmvector3.h"

#include <cstdint>

class ozmEntity;

struct ozmComponentRecord {
    ozmComponentRecord* prev = nullptr;
    ozmComponentRecord* next = nullptr;
    virtual ~ozmComponentRecord() = default;
};

// Owns its records: they are deleted when they leave the list.
class ozmComponentList : public ozmPtrList<ozmComponentRecord> {};

class ozmEntityComponent {
public:
    // Empties the record list.
    void Clear() { records.Clear(); }
    // Empties the record list and stores the owner. True.
    bool SetOwner(ozmEntity* entity)
    {
        records.Clear();
        owner = entity;
        return true;
    }

    ozmVector3 direction{0.0f, 1.0f, 0.0f};
    ozmMatrix orientation;
    float value = 10.0f;
    int32_t number = 0;
    uint8_t copyFlag = 0; // the orientation copies the world matrix's rotation
    uint8_t flags[4] = {};
    ozmComponentList records;
    ozmEntity* owner = nullptr;
};
