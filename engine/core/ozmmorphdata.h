// What an animated object needs of the morph data it owns: destruction and a deep copy. The
// mesh layer's morph class implements it; animation code holds morph data only through this.
#pragma once

class ozmMorphData {
public:
    virtual ~ozmMorphData() = default;
    // A new, independent copy (the object copy gives it to the copy's owner).
    virtual ozmMorphData* Clone() const = 0;
};
