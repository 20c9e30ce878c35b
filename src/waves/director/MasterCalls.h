#pragma once

#include "platform/core/Component.h"

// Whether the remote call being dispatched on `receiver` was sent by the current master client. Peers
// can send any registered call; the wave calls count only from the master, so anything else is logged
// and ignored.
bool SentByMaster(const platform::Component& receiver, const char* method);
