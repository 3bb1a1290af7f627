#pragma once

// The icons of resources/resources.qrc live in a static library; naming its initialiser keeps the linker
// from dropping them. Safe to call any number of times.
void initUiResources();
