// Shared helpers of the animation tests: a reference-counted stand-in for morph targets that
// records its destruction.
#pragma once

#include "engine/core/ozmobject.h"

namespace animtest {

class CountedTarget : public ozmObject {
public:
    explicit CountedTarget(int* destroyed = nullptr) : destroyed_(destroyed) {}
    ~CountedTarget() override
    {
        if (destroyed_)
            ++*destroyed_;
    }
    int Release(bool destroy) override
    {
        int count = ozmObject::Release(destroy);
        if (count == 0 && destroy)
            delete this;
        return count;
    }

private:
    int* destroyed_;
};

} // namespace animtest
