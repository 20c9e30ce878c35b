#pragma once

// A resource's settings as one record; kept with the resource data, read by nothing yet.
struct ResourceSettings {
    bool isFinite = false;
    int amount = 0;
    bool canRespawn = false;
    float respawnTime = 0.0f;
    bool ejectsMaterialWhenMining = false;
    bool ejectsMaterialAutomatically = false;
    float ejectMaterialAutomaticallyTime = 0.0f;
    bool needsToolToBeMined = false;
    int toolID = 0;
};
