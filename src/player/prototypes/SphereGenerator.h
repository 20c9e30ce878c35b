#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class MeshFilter;
}

// Builds a latitude-longitude unit sphere into its object's mesh holder. It runs when its authored
// values are set (OnValidate, called by whoever authors them), never on its own during play.
class SphereGenerator : public platform::Component {
public:
    // Number of subdivisions for the sphere; at least 1.
    int subdivisions = 3;

    void OnValidate();
    void GenerateSphere();

private:
    platform::Ref<platform::MeshFilter> meshFilter;
};
